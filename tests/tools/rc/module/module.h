/* Numeric symbols that a resource script or source can use as ids. */
#define IDS_GREETING 1
#define IDS_EURO 40
#define IDS_FACE 41
#define IDD_SCALE 392
#define IDC_VALUE 1001
