// Resource ids of the Phonebook, Information and Firmware Update pages and
// of the phone-book entry and group dial dialogs.
#pragma once

// Strings
#define IDS_EDIT_TITLE 11
#define IDS_ONE_TOUCH_DIAL 12
#define IDS_SPEED_DIAL 13
#define IDS_COLUMN_NAME 14
#define IDS_COLUMN_NUMBER 16
#define IDS_COLUMN_NO 17
#define IDS_FW_SELECT_FILE 100
#define IDS_FW_INVALID_FILE 101
#define IDS_FW_WRITE_FAILED 102
#define IDS_FW_BYTES_TRANSFERRED 104
#define IDS_FW_WRITING_COMPLETE 105
#define IDS_FW_UPDATE_COMPLETE 106

// Icons of the OK and Cancel buttons
#define IDI_PB_OK 130
#define IDI_PB_CANCEL 131

// Dialogs (the three pages use IDD_PHONEBOOK 115, IDD_INFO 104 and IDD_FWUP 101)
#define IDD_EDIT_ENTRY 112
#define IDD_GROUP_DIAL 143

// Phonebook page
#define IDC_PB_GROUP_DIAL 1023
#define IDC_PB_WRITE 1024
#define IDC_PB_EDIT 1025
#define IDC_PB_DELETE 1026
#define IDC_PB_LIST 1027
#define IDC_PB_DELETE_ALL 1031
#define IDC_PB_READ 1032
#define IDC_PB_ONE_TOUCH 1034
#define IDC_PB_SPEED_DIAL 1035

// Entry editor and group dial dialog
#define IDC_ENTRY_NUMBER 1001
#define IDC_ENTRY_NAME 1002
#define IDC_GROUP_TYPE 1000
#define IDC_GROUP_INCLUDED 1027
#define IDC_GROUP_AVAILABLE 1028
#define IDC_GROUP_ADD 1023
#define IDC_GROUP_REMOVE 1024

// Information page (IDC_INFO_MODEL also on the Firmware Update page, with
// the three version fields 1065, 1067 and 1068)
#define IDC_INFO_MODEL 1003
#define IDC_INFO_FIRMWARE 1065
#define IDC_INFO_ENGINE 1066
#define IDC_INFO_EMULATION1 1067
#define IDC_INFO_EMULATION2 1068
#define IDC_INFO_PLATEN_SCANS 1069
#define IDC_INFO_ADF_SCANS 1070
#define IDC_INFO_PRINTS 1071
#define IDC_INFO_DRUM 1072
#define IDC_INFO_ADF_JAMS 1073
#define IDC_INFO_PRINT_JAMS 1074
#define IDC_INFO_FREE_MEMORY 1075
#define IDC_PAGE_REFRESH 1060

// Firmware Update page
#define IDC_FW_UPDATE 1000
#define IDC_FW_FILE_NAME 1004
#define IDC_FW_FILE_SIZE 1007
#define IDC_FW_PROGRESS 1009
#define IDC_FW_BROWSE 1023
#define IDC_FW_MESSAGE 1075
#define IDC_FW_PERCENT 1076
