// libFuzzer entry for the readers of the ZRP text protocol: the input is one received datagram.
// It goes through the parsing steps every receiver takes, each field is read as a number, an I/O
// word and an address, and the cell configuration text of a modify cells or a camera's discover
// answer is parsed and written back. A word text that the handlers take must read back as itself.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzsupport.h"
#include "NetCore/zrp_cellcfg.h"
#include "NetCore/zrp_text.h"

namespace {

using Fuzz::use;

void cellText(const QString& text)
{
    ZRP_Procotol_Struct cfg;
    if (!ZRP_CellCfg::parse(text, cfg))
        return;
    const QString made = ZRP_CellCfg::make(cfg);
    ZRP_Procotol_Struct again;
    if (!ZRP_CellCfg::parse(made, again))
        abort(); // what make writes always has its four groups
    use(made);
    use(again.subcameras.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::quietLogs();
    const QByteArray datagram = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));

    QString body;
    QStringList fields;
    if (!ZRP_Text::parse(datagram, body, fields))
        return 0;
    use(ZRP_Text::number(fields.at(1)));
    for (const QString& field : qAsConst(fields)) {
        const int value = ZRP_Text::wordValue(field);
        if (ZRP_Text::isWord(field) && ZRP_Text::wordText(value) != field)
            abort();
        use(value);
        use(ZRP_Text::isIPv4(field));
    }
    QString text;
    if (ZRP_Text::cellTextOf(body, QStringLiteral("A;22;"), text))
        cellText(text);
    if (ZRP_Text::cellTextOf(body, QStringLiteral("C;21;"), text))
        cellText(text);
    cellText(body);
    use(ZRP_Text::build(fields).size());
    return 0;
}
