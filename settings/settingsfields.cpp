/*
 * A list of Field rows describes the widgets, and the lookups search that list. build() fills it
 * through small helpers, one for each kind of widget, which all start from field(); table() then
 * keeps the result for the rest of the run. Row order matters twice: it is the display order, and
 * the first match wins in findByText and findByStore. Labels and record positions are both plain
 * ints, so the compiler does not notice when they are swapped.
 */
#include "settings/settingsfields.h"

#include <QObject>

#include <utility>

namespace SettingsFields {

namespace {

// What every kind of field has: where it stands, its label, what it stores, when it shows.
Field field(Page page, Column column, int text, Kind kind, int store, Show show, int flags, const char* slot)
{
    // Members not set here keep the defaults of Field: scale 1, no unit, range 0 to 0 and no
    // items. box and combo fill in theirs afterwards.
    Field f;
    f.page = page;
    f.column = column;
    f.text = text;
    f.kind = kind;
    f.store = store;
    f.show = show;
    f.flags = flags;
    f.slot = slot;
    return f;
}

// A box always goes to the left column. Note the argument order: flags stands before show here,
// but after it in check and combo.
Field box(Page page, int text, int minimum, int maximum, int store, int scale = 1, int unit = 0,
          int flags = 0, Show show = Always, const char* slot = nullptr)
{
    Field f = field(page, Left, text, Box, store, show, flags, slot);
    f.minimum = minimum;
    f.maximum = maximum;
    f.scale = scale;
    f.unit = unit;
    return f;
}

Field compact(Page page, int text, int minimum, int maximum, int store, int scale = 1, int unit = 0,
              int flags = 0, Show show = Always)
{
    Field f = box(page, text, minimum, maximum, store, scale, unit, flags, show);
    f.kind = CompactBox;
    return f;
}

Field check(Page page, Column column, int text, int store, Show show = Always, int flags = 0,
            const char* slot = nullptr)
{
    return field(page, column, text, Check, store, show, flags, slot);
}

Field combo(Page page, Column column, int text, int store, QVector<int> items, Show show = Always,
            int flags = 0, const char* slot = nullptr)
{
    Field f = field(page, column, text, Combo, store, show, flags, slot);
    f.items = std::move(items);
    return f;
}

// slot is the string that SLOT makes. Qt matches it by name at run time, so a misspelt or renamed
// slot still compiles and fails only when it is connected.
Field button(Page page, Column column, int text, const char* slot, int flags = 0)
{
    return field(page, column, text, Button, NoStore, Always, flags, slot);
}

QVector<Field> build()
{
    QVector<Field> t;
    // ---- system page ----
    t << box(SystemPage, 161, 0, 10000, 40, 10, kSeconds)
      << box(SystemPage, 162, 0, 10000, 41, 10, kSeconds)
      << box(SystemPage, 167, 0, 10, 110)
      << box(SystemPage, 22, 1, 10, 116, 1, 0, 0, NotAll)
      << box(SystemPage, 24, 0, 1000, 117, 1, 0, 0, NotAll);
    // Position 96 is Inverted because its 0 means active; the change record treats the same
    // position accordingly, as its MotionEntry.
    t << check(SystemPage, Middle, 175, 100) << check(SystemPage, Middle, 174, 85)
      << check(SystemPage, Middle, 176, 96, Always, Inverted) << check(SystemPage, Middle, 177, 94)
      << check(SystemPage, Middle, 170, 98) << check(SystemPage, Middle, 400, 99);
    // The language combo has no label (text 0). It is the first such row, so findByText(0) finds
    // it and not the unlabelled combos of the I/O page, which have to be looked up by store.
    t << button(SystemPage, Right, 172, SLOT(ResetTotal()))
      << combo(SystemPage, Right, 0, LanguageStore, {317, 317, 317, 317}, Always, 0, SLOT(SlotChangeLan(int)))
      << button(SystemPage, Right, 209, SLOT(SlotShutDown()));

    // ---- camera page ----
    t << button(CameraPage, Top, 526, SLOT(SlotRestoreDefaultSettings()))
      << button(CameraPage, Top, 500, SLOT(SlotAutoExposeTime()))
      << button(CameraPage, Top, 300, SLOT(SlotChangeShowMode()))
      << button(CameraPage, Top, 163, SLOT(SlotChangeCamera()))
      << button(CameraPage, Top, 396, SLOT(SlotTuneCamera()));
    // The store of a PerCamera field is the first position of a block: with camera index 2, the
    // gain box with base 8 edits position 10. findByStore compares the base alone, so
    // findByStore(10) gives -1.
    const int live = PerCamera | LiveSetter;
    t << box(CameraPage, 164, 1, 100, 0, 1, 0, live, Always, SLOT(SetExposeTime(int)))
      << box(CameraPage, 165, 0, 64, 8, 1, 0, live, Always, SLOT(SetAdjust(int)))
      << box(CameraPage, 241, 0, 100, 16, 1, 0, live, Factory, SLOT(SetSharp(int)))
      << box(CameraPage, 242, 0, 200, 24, 1, 0, live, Factory, SLOT(SetContrast(int)))
      << box(CameraPage, 364, 0, 250, 32, 1, 0, live, Factory, SLOT(SetGamma(int)))
      << box(CameraPage, 244, 0, 32, 106, 1, 0, 0, Factory);
    t << check(CameraPage, Middle, 388, 170, Factory, 0, SLOT(SetAutoWDR(int)))
      << check(CameraPage, Middle, 618, 311, Factory, live, SLOT(SetVMirror()))
      << check(CameraPage, Middle, 617, 303, Factory, live, SLOT(SetHMirror()));
    // Each pair is a label text followed by a record position. A number can occur in both roles:
    // 270 is the label of position 159 and also the position labelled 519.
    for (const auto& c : {std::pair<int, int>{337, 161}, {270, 159}, {271, 160}, {519, 270}, {621, 150},
                          {200, 138}, {196, 134}, {197, 135}, {198, 136}, {199, 137}})
        t << check(CameraPage, Middle, c.first, c.second, Factory);
    for (const auto& c : {std::pair<int, int>{390, 171}, {391, 172}, {520, 173}, {625, 174}, {582, 148},
                          {583, 149}, {397, 175}})
        t << check(CameraPage, Right, c.first, c.second, Factory);

    // ---- I/O page ----
    t << compact(IOPage, 336, 0, 10000, 114, 1, kSeconds) << compact(IOPage, 166, 0, 100, 169, 10, kSeconds)
      << compact(IOPage, 168, 0, 1000, 111, 10, kSeconds) << compact(IOPage, 169, 0, 1000, 112, 10, kSeconds)
      << compact(IOPage, 667, 0, 100, 113, 10, kSeconds) << compact(IOPage, 524, 0, 100, 115, 10, kSeconds)
      << compact(IOPage, 662, 0, 100, 156, 1, kTimes, 0, Factory)
      << compact(IOPage, 630, 0, 100, 154, 1, kTimes, 0, Factory);
    // The stored value is the index of the item, so item order is part of the record's meaning: 2
    // selects text 405 here. An item inserted in front would shift what existing records select.
    t << combo(IOPage, Left, 203, 123, {455, 404, 405, 406}, Always, PaintedLabel)
      << combo(IOPage, Left, 334, 142, {455, 407, 408, 409}, Always, PaintedLabel);
    for (const auto& c : {std::pair<int, int>{273, 76}, {274, 77}, {275, 78}, {281, 79}})
        t << combo(IOPage, Left, c.first, c.second, {204, 211}, Factory, PaintedLabel);
    for (const auto& c : {std::pair<int, int>{179, 95}, {192, 120}, {190, 121}, {659, 122}, {202, 126},
                          {193, 124}, {513, 125}, {265, 139}, {195, 133}, {515, 127}, {562, 128}, {629, 153},
                          {666, 129}})
        t << check(IOPage, Middle, c.first, c.second);
    // The item list at 158 is empty because PortItems supplies the entries. The combo at 168
    // depends on the one at 167, whose current choice decides whether it is shown.
    t << check(IOPage, Right, 178, 97) << combo(IOPage, Right, 0, 158, {}, Factory, PortItems)
      << combo(IOPage, Right, 0, 167, {384, 385, 386}, Always, 0, SLOT(SlotChangeSysFun(int)))
      << combo(IOPage, Right, 0, 168, {376, 377, 383}, MouldSelection);

    // ---- advanced page ----
    t << compact(AdvancedPage, 213, 1, 8000, 143) << compact(AdvancedPage, 403, 0, 180, 176)
      << compact(AdvancedPage, 663, 0, 10, 118) << compact(AdvancedPage, 664, 0, 10, 119)
      << compact(AdvancedPage, 188, 0, 4, 107) << compact(AdvancedPage, 181, 1, 20, 162)
      << compact(AdvancedPage, 243, 30, 9999, 105, 1, kSeconds, Use0)
      << compact(AdvancedPage, 189, 0, 1000, 108, 1, kSeconds) << compact(AdvancedPage, 186, 0, 20000, 103)
      << compact(AdvancedPage, 187, 0, 20000, 104) << compact(AdvancedPage, 185, 1, 100, 102);
    // RawFramesStore is negative and no record position, so code that indexes the record by store
    // has to sort such a field out first.
    for (const auto& c : {std::pair<int, int>{254, 164}, {272, 163}, {194, 130}, {341, 131}, {556, 132},
                          {201, RawFramesStore}, {457, 144}, {470, 145}, {622, 151}, {624, 152}})
        t << check(AdvancedPage, Middle, c.first, c.second);
    for (const auto& c : {std::pair<int, int>{554, 141}, {558, 146}, {623, 165}, {658, 155}, {671, 157}})
        t << check(AdvancedPage, Right, c.first, c.second);
    t << button(AdvancedPage, Left, 326, SLOT(SlotExportData())) << button(AdvancedPage, Left, 325, SLOT(SlotUpdateApp()))
      << button(AdvancedPage, Left, 206, SLOT(SlotToRecord())) << button(AdvancedPage, Left, 210, SLOT(SlotExit()))
      << button(AdvancedPage, Left, 401, SLOT(SlotModifyTime()), ClickedBool)
      << button(AdvancedPage, Left, 458, SLOT(SlotCalibration()), ClickedBool)
      << button(AdvancedPage, Left, 551, SLOT(SlotRestoreFactorySet()))
      << button(AdvancedPage, Left, 615, SLOT(SlotToVerion()));
    return t;
}

} // namespace

const int kPageBarTexts[kPageBarButtons] = {215, 128, 262, 266, 205, 121};

const QVector<Field>& table()
{
    // Initialised on the first call and constant afterwards, so references to the list and indices
    // from the find functions stay valid for the whole run.
    static const QVector<Field> fields = build();
    return fields;
}

int findByText(int text)
{
    const QVector<Field>& t = table();
    for (int i = 0; i < t.size(); ++i)
        if (t[i].text == text)
            return i;
    return -1;
}

int findByStore(int store)
{
    const QVector<Field>& t = table();
    // Buttons are passed over because they all carry NoStore; asking for NoStore therefore gives
    // -1 and not the first button.
    for (int i = 0; i < t.size(); ++i)
        if (t[i].kind != Button && t[i].store == store)
            return i;
    return -1;
}

int pageTitle(int page)
{
    switch (page) {
    case SystemPage:
        return 267;
    case CameraPage:
        return 260;
    case IOPage:
        return 259;
    case AdvancedPage:
        return 229;
    case RecordPage:
        return 206;
    }
    // Reached for the unused number 2 and for any other unknown page; 0 stands for no text, as it
    // does in Field::text.
    return 0;
}

} // namespace SettingsFields
