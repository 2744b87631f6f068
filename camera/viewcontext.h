#ifndef VIEWCONTEXT_H
#define VIEWCONTEXT_H

// What the camera view's painting and editing code reads of the running system: the live
// parameter record (or a record of start values when none is loaded, as in tools) and the
// texts of the current language.

#include "app/globals.h"
#include "app/wizardpara.h"

#include <QString>

inline const WizardPara& viewPara()
{
    static const WizardPara defaults;
    return gpWPara ? *gpWPara : defaults;
}

inline QString viewText(int id)
{
    return gaLanStr[id][gLan >= 0 && gLan < 4 ? gLan : 0];
}

#endif // VIEWCONTEXT_H
