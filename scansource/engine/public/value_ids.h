// The ids of the value store (UIValue_Get, UIValue_Set), grouped by the
// record that holds them. The comment says what a value is when its name
// alone does not; the store's tables say how each one is read and written.
#pragma once

enum ValueId : int {
  // Windows, images and handles.
  kValUiFont = 7001,
  kValMainWnd = 7002,
  kValPreviewWnd = 7003,
  kValInstance = 7004,
  kValRulerWidth = 7005,
  kValUiHandles = 7006,  // the whole UIHandleBlock
  kValPreviewDib = 7007,
  kValWorkBlock = 7008,
  kValDisplayPalette = 7009,
  kValFrame = 7010,  // the current job's frame
  kValMagnifierWnd = 7011,
  kValXRulerWnd = 7012,
  kValYRulerWnd = 7013,
  kValVisibleBed = 7014,  // the part of the preview that shows the scan bed
  kValCurrentJob = 7015,
  kValModelType = 7020,
  kValColorMatch = 7021,
  kValPreviewContainer = 7432,
  kValHiddenOwner = 7433,
  kValBoldFont = 7435,
  kValHelpWnd = 7437,

  // ScanSettings.
  kValSettings = 7100,  // the whole ScanSettings
  kValPortAddress = 7101,
  kValDeviceHandle = 7102,
  kValMonitorGamma = 7104,
  kValPreviewDpi = 7105,
  kValZoomPercent = 7106,
  kValJobCount = 7108,
  kValPreviewAlign = 7110,
  kValPreviewSize = 7113,  // preview-size command
  kValToolMode = 7114,
  kValJobRunMode = 7115,
  kValUnit = 7116,  // length-unit command
  kValChannel = 7117,
  kValLamp = 7118,
  kValPreviewWidth = 7119,
  kValPreviewHeight = 7120,
  kValPreviewArea = 7121,
  kValShowRuler = 7122,
  kValSameMonitorGamma = 7123,
  kValWholeHistogram = 7124,
  kValUnitFactor = 7125,
  kValPrescanDone = 7126,
  kValPrescanArea = 7127,
  kValHighLensArea = 7128,
  kValHighLensLimitX = 7129,
  kValHighLensLimitY = 7130,
  kValMatchDeviceState = 7131,
  kValDocumentType = 7232,

  // The current ScanJob.
  kValCustomRes = 7109,
  kValWidthUnit = 7111,
  kValHeightUnit = 7112,
  kValJobRun = 7200,  // the job's settings run, highlight through outputLow
  kValHighlight = 7201,
  kValShadow = 7202,
  kValGamma = 7203,
  kValThreshold = 7204,
  kValBrightness = 7205,
  kValOutputDpi = 7206,  // output resolution, y in the high half, x in the low
  kValScanMode = 7209,
  kValSource = 7210,
  kValRotationNotHeld = 7211,  // set by the command dispatcher, held by nobody
  kValRotateFlip = 7212,
  kValDescreen = 7213,
  kValFilter = 7214,
  kValResolution = 7215,  // the dpi or lpi code in force
  kValAutoAdjust = 7216,
  kValScaleLock = 7217,
  kValHue = 7218,
  kValSaturation = 7219,
  kValBalance = 7220,
  kValAdjust = 7221,
  kValResolutionKind = 7222,
  kValInvert = 7224,
  kValKnots = 7225,
  kValUsmAmount = 7226,
  kValUsmRadius = 7227,
  kValUsmThreshold = 7228,
  kValDescreenUser = 7229,
  kValWheelPoints = 7230,
  kValFlipNotHeld = 7231,  // set by the command dispatcher, held by nobody
  kValLensControl = 7305,
  kValOutputHigh = 7306,
  kValOutputLow = 7307,
  kValFileType = 7422,
  kValHighBitDepth = 7423,
  kValHighBitDepthInForce = 7424,
  kValJpegQuality = 7425,
  kValScaleId = 7426,
  kValScaleLeadsX = 7427,
  kValScaleX = 7428,
  kValScaleY = 7429,
  kValModePreviewDib = 7430,  // the preview DIB of the current job's mode

  // Preferences.
  kValQualityFactor = 7223,
  kValPrefs = 7300,  // the whole Preferences
  kValKeepPreview = 7301,
  kValKeepSetting = 7302,
  kValColorPreview = 7303,
  kValQualityScan = 7304,
  kValAutoDetectFrame = 7308,
  kValPrevCurrentParam = 7309,
  kValPreviewRes = 7310,
  kValEnableAuto = 7311,
  kValAutoMode = 7312,
  kValAutoDeskew = 7313,
  kValAutoCrop = 7314,

  // Tone sets, in the order of ToneSetIndex.
  kValToneComposite = 7400,
  kValToneLevels = 7401,
  kValToneSpare7402 = 7402,
  kValToneMonitorGamma = 7403,
  kValToneCurves = 7404,
  kValToneSpare7405 = 7405,
  kValToneDeviceGamma = 7406,
  kValToneOutputLevels = 7407,
  kValToneColorMatch = 7408,
  kValToneSpare7431 = 7431,

  // Device limits and the calling application.
  kValScanAreaWidth = 7410,
  kValScanAreaHeight = 7411,
  kValMaxOutputDpi = 7412,
  kValNotMarshaler = 7421,  // 0 when the application is the marshaler
};
