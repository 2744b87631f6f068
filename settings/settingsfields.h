#ifndef SETTINGSFIELDS_H
#define SETTINGSFIELDS_H

// The parameter fields of the settings window as data: on which page and in which column each
// widget sits, its kind, label (text id), range and unit, which position of the system-parameter
// record it edits and when it is shown. The window builds, fills and reads its widgets from this
// table; nothing here needs a widget.

#include <QVector>

namespace SettingsFields {

// Page numbers of the settings window (2 is not used).
enum Page { SystemPage = 0, CameraPage = 1, IOPage = 3, AdvancedPage = 4, RecordPage = 5 };
enum Column { Top, Left, Middle, Right };
enum Kind {
    Box,        // value box with -5 / -1 / +1 / +5
    CompactBox, // value box with -1 / +1 only, half a row wide
    Check,      // 1 checked, 0 not
    Combo,      // current index = stored value
    Button,
};
enum Show {
    Always,
    Factory,        // only while "Display factory param" is checked
    NotAll,         // only while "Display all the parameters" is unchecked
    MouldSelection, // only while the machine-type combo shows Two-color or Turntable
};
// Where a field is stored when it is no record position.
enum Store { NoStore = -1, LanguageStore = -2, RawFramesStore = -3 };
enum Flag {
    PerCamera = 0x1,    // position = store + the camera the page edits
    Inverted = 0x2,     // "Motion correcte": checked stores 0, unchecked -1; only -1 shows unchecked
    Use0 = 0x4,         // the box also takes 0 below its minimum
    LiveSetter = 0x8,   // written into the edit copy (and sent to the camera) as it changes
    PaintedLabel = 0x10, // the label is painted on the page, not part of the widget
    PortItems = 0x20,   // items "  COM1" .. "  COM8"
    ClickedBool = 0x40, // the button is connected by clicked(bool)
};

// Unit captions of the boxes.
constexpr int kSeconds = 540;  // "S"
constexpr int kTimes = 660;    // "T"

struct Field {
    Page page = SystemPage;
    Column column = Left;
    int text = 0;      // label text id; 0: none
    Kind kind = Box;
    int minimum = 0;
    int maximum = 0;
    int scale = 1;     // 10: stored in tenths, shown divided by 10
    int unit = 0;      // unit text id or 0
    int store = NoStore;
    int flags = 0;
    Show show = Always;
    QVector<int> items; // combo item text ids
    const char* slot = nullptr;  // the window's slot (SLOT form) of a button, or of a combo / box
};

// Every field of the five pages, page by page, column by column, in the order the page shows
// them.
const QVector<Field>& table();

// Index into table() of the field with label text id, or of the field stored at a record
// position (or LanguageStore / RawFramesStore); -1 when there is none.
int findByText(int text);
int findByStore(int store);

// Text ids of the page titles and of the page bar (the last one is Confirm).
int pageTitle(int page);
constexpr int kPageBarButtons = 6;
extern const int kPageBarTexts[kPageBarButtons];

} // namespace SettingsFields

#endif // SETTINGSFIELDS_H
