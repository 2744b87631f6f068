#ifndef WIZARDPARA_H
#define WIZARDPARA_H

#include <QString>
#include <QVector>

class QSqlDatabase;

// The system-parameter record: 322 positions (index 0..321), each a 32-bit int except
// positions 178..202, which together hold the operator password (100 bytes, NUL-terminated
// Latin-1, at most 99 characters). The record holds no pointers: it is copied whole with
// assignment and compared whole, byte for byte.
//
// Fields are read either by name or by index (operator[]); a per-camera or per-point field is
// base index plus camera or point, e.g. trigInDelay[V] is index 40 + V.
//
// Stored in table sysparam of PARAM.db (23 rows of space-separated integers plus the password
// row) and, for paraGroup, in sysadd.txt.
class WizardPara
{
public:
    WizardPara();

    // Loads the record from the connection "dbIn" (PARAM.db), sysadd.txt and name.txt, then
    // applies the range check, the detection-function rule and the machine-type derivation
    // (which sets gDNum) and fills gaName[0..7].
    // Returns the first stage of the two-stage machine types (1 or 0), -1 when the machine type
    // leaves the stage as it is; the caller applies it to the cycle's stageFlag.
    int LoadDatafromFile();
    // Writes the whole record (and gLan) to the connection "dbIn" in one transaction; a
    // missing row is inserted. Returns false (and changes nothing) when the save failed.
    bool SaveDatatoFile();
    // Rewrites sysadd.txt with paraGroup and a line end. Returns false when it cannot be written.
    bool SaveAddFile();
    // Makes sure a row of that name exists in sysparam (inserted with the value "0").
    void SaveChkDBItem(const QString& name);

    // The storage steps on an explicit connection (the ones above use "dbIn").
    void LoadFromDatabase(QSqlDatabase& db);
    // Reads from db, as LoadFromDatabase does, only the rows that hold one of positions (166 for
    // the machine type the load reads), and changes nothing else: no row is inserted and gLan is
    // left alone. False when one of those rows cannot be read (no table, a lock, damage).
    bool ReadPositions(QSqlDatabase& db, const QVector<int>& positions);
    bool SaveToDatabase(QSqlDatabase& db, int language) const;

    // Steps of the load, also used by the settings accept. RangeCheck limits the record's fields
    // (RangeCheckFields) and gLan.
    void RangeCheck();
    void RangeCheckFields();
    void DetectionFunctionRule();
    // Sets the fields that follow the machine type. Returns the detection-point count that
    // belongs to it (2 or 4) and, through firstStageOut, the first stage (1 or 0), or -1 when
    // the type leaves the stage as it is.
    int DeriveMachineType(int* firstStageOut);
    // DeriveMachineType applied to the program: writes gDNum when setDNum is true and returns
    // the first stage (1 or 0, -1 unchanged) for the caller to put into the cycle's stageFlag.
    int ApplyMachineType(bool setDNum);

    // Operator password as text. setPasswordText refuses (returns false) a text whose Latin-1
    // form does not fit the 100-byte field with its terminating NUL.
    QString passwordText() const;
    bool setPasswordText(const QString& text);

    // Access by index 0..321 (positions 178..202 are the password bytes).
    int& operator[](int index);
    int operator[](int index) const;

    bool operator==(const WizardPara& other) const;
    bool operator!=(const WizardPara& other) const { return !(*this == other); }

    static constexpr int kPositions = 322;
    static constexpr int kPasswordIndex = 178;
    static constexpr int kPasswordBytes = 100;

    // ---- the positions, in index order ----
    int exposeTime[8];          // 0..7     exposure of camera c
    int adjustPlus[8];          // 8..15    gain of camera c
    int sharp[8];               // 16..23   sharpness of camera c
    int contrast[8];            // 24..31   contrast of camera c
    int gamma[8];               // 32..39   gamma of camera c
    int trigInDelay[8];         // 40..47   delay of point V, tenths of a second
    int reserved48;             // 48
    int trigInput[8];           // 49..56   input that starts point V (255: special case)
    int reserved57[10];         // 57..66
    int inInvert[8];            // 67..74   inversion of input i
    int reserved75;             // 75
    int outInitState[8];        // 76..83   contact type of output i (1 close contact)
    int reserved84;             // 84       (system7[18], kept as loaded)
    int semiAuto;               // 85
    int detectOn[8];            // 86..93   point V takes part in the cycle
    int sameParam;              // 94
    int stopClampOnStop;        // 95
    int motionCorrect;          // 96       -1 off, 0 on
    int cutEjectorOnClamp;      // 97
    int isPswUsed;              // 98
    int tempAutoUpdate;         // 99
    int prodDetectOn;           // 100
    int reserved101;            // 101
    int tempNum;                // 102
    int ngPicNum;               // 103
    int okPicNum;               // 104
    int screenOffTime;          // 105      seconds, 0 never
    int cameraSpeed;            // 106
    int amplify;                // 107
    int autoLogoutTime;         // 108      seconds, 0 never
    int reserved109;            // 109
    int reMoldTimes;            // 110
    int ejectorPulse;           // 111      tenths
    int clampPulse;             // 112      tenths
    int out4Pulse;              // 113      tenths
    int inputTimeout;           // 114      seconds, 0 off
    int debounceTime;           // 115      tenths
    int filterSize;             // 116
    int minArea;                // 117
    int shapeAccuracy;          // 118
    int zoomLayers;             // 119
    int noEjectorCtrl;          // 120
    int ngEjectorPulse;         // 121
    int ngMoldClose;            // 122
    int in4Use;                 // 123
    int cutClampTimed;          // 124
    int cutEjectorTimed;        // 125
    int okNgPulse;              // 126
    int cutEjectorOnAlarm;      // 127
    int cutClampOnAlarm;        // 128
    int ngReleaseOut;           // 129
    int pswNoCheck;             // 130
    int pswAddTemp;             // 131
    int pswStopDetect;          // 132
    int doorClearsAlarm;        // 133
    int defectOn;               // 134
    int spotOn;                 // 135
    int ignoreAreaOn;           // 136
    int manualLocateOn;         // 137
    int showAllParam;           // 138
    int doorTrigger;            // 139
    int reserved140;            // 140      (system3[9], kept as loaded)
    int useStatistics;          // 141
    int out4Use;                // 142
    int shapeOffset;            // 143
    int ngImage;                // 144
    int liveRoi;                // 145
    int useLog;                 // 146
    int reserved147;            // 147      (system6[10], kept as loaded)
    int matchBrightness;        // 148
    int angleCorrect;           // 149
    int holdAlarmImage;         // 150
    int addAllTemplates;        // 151
    int sampleSeparately;       // 152
    int ngSkipRecheck;          // 153
    int shieldPin;              // 154
    int cameraLostBox;          // 155
    int okMoldLimit;            // 156
    int continueArea;           // 157
    int comPort;                // 158      n of "/dev/ttyS<n>"
    int colorCamera;            // 159
    int grayChannel;            // 160
    int noLensOpt;              // 161
    int minSpot;                // 162
    int showSnapshot;           // 163
    int showFactory;            // 164
    int separateSignal;         // 165
    int machineType;            // 166      in effect: 0 Standard, 1 Two-color, 2 Turntable
    int machineTypeSet;         // 167      chosen on the page
    int moldSelect;             // 168      0 left, 1 right, 2 all
    int preCut;                 // 169      tenths
    int autoShading;            // 170
    int blackAreaOn;            // 171
    int whiteAreaOn;            // 172
    int whiteNumOn;             // 173
    int blackNumOn;             // 174
    int similarityOn;           // 175
    int angleRange;             // 176      degrees
    int scratch;                // 177      shared by the unnamed positions of the rows
    char password[100];         // 178..202
    int reserved203;            // 203      (system7[11], kept as loaded)
    int ioSteps;                // 204      2..8
    int ioStepOut[8];           // 205..212 step that drives output i, -1 none
    int ioStepTrig[8];          // 213..220
    int ioStepCut[8];           // 221..228
    int reserved229[9];         // 229..237
    int inNameIdx[8];           // 238..245
    int outNameIdx[8];          // 246..253
    int reserved254[16];        // 254..269 (254 is set to 4 with the derivation)
    int extTrigger;             // 270
    int tempLow[8];             // 271..278
    int reserved279[8];         // 279..286
    int tempHigh[8];            // 287..294
    int reserved295[8];         // 295..302
    int hMirror[8];             // 303..310
    int vMirror[8];             // 311..318
    int paraGroup;              // 319      kept in sysadd.txt
    int reserved320;            // 320      (system9[18], kept as loaded)
    int reserved321;            // 321
};

// The live record and the edit copy of the settings pages; created by the main window.
extern WizardPara* gpWPara;
extern WizardPara* gpWParaBak;

// Names of the I/O signals: entries 0..3 inputs 0..3, 4..7 outputs 0..3 (filled by the load).
extern QString gaName[18];

#endif // WIZARDPARA_H
