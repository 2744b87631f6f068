#include "reconghooks.h"

#include "main.h"
#include "ravuzurovi.h"

RecongHooks RecongHooks::ForMainWindow()
{
    RecongHooks h;
    h.currentDetect = [] { return gpWin ? gpWin->currentDetect : 0; };
    h.insertRecord = [](const QString& text) {
        if (gpWin)
            gpWin->InsertRecord(text);
    };
    return h;
}
