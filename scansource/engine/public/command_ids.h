// The command ids of the scan window: menu items, option popups and
// accelerators. Most of them are also the values the engine stores for a
// choice (a job's scan mode, source, resolution, filter ...) and writes to
// setting files as they are. Plain defines, so that the resource scripts can
// include this header too.
#pragma once

// Settings menu.
#define CMD_SETTINGS_MENU 2000
#define CMD_LOAD_SETTINGS 2001
#define CMD_SAVE_SETTINGS 2002
#define CMD_SAVE_SETTINGS_AS 2003
#define CMD_LOAD_PRESET 2004
#define CMD_SAVE_PRESET 2005
#define CMD_LOAD_DEFAULTS 2006
#define CMD_MONITOR_GAMMA 2007
#define CMD_SCANNER_SETUP 2008
#define CMD_HIGH_BIT_DEPTH 2009

// Preview sizes.
#define CMD_PREVIEW_SIZE_MENU 2010
#define CMD_PREVIEW_3X5 2011
#define CMD_PREVIEW_4X5 2012
#define CMD_PREVIEW_6X7 2013
#define CMD_PREVIEW_LETTER 2014
#define CMD_PREVIEW_LEGAL 2015
#define CMD_PREVIEW_MAX 2016
#define CMD_PREVIEW_CUSTOM 2017

// Length units of the window.
#define CMD_UNIT_MENU 2018
#define CMD_UNIT_INCH 2019
#define CMD_UNIT_CM 2020
#define CMD_UNIT_MM 2021
#define CMD_UNIT_PIXEL 2022
#define CMD_UNIT_PICA 2023
#define CMD_UNIT_POINT 2024
#define CMD_UNIT_PERCENT 2025

// Preferences and device set-up.
#define CMD_PREFERENCE_MENU 2026
#define CMD_PREFERENCES 2027
#define CMD_AUTO_SETUP 2028
#define CMD_LENS_CONTROL 2029
#define CMD_LAMP_INTENSITY 2030
#define CMD_OUTPUT_RANGE 2031
#define CMD_DEVICE_SETUP 2032
#define CMD_LAMP_AUTO 2036

// Frames and the job list.
#define CMD_FRAME_MENU 2040
#define CMD_FRAME_NEW 2042
#define CMD_FRAME_DELETE 2043
#define CMD_FRAME_DUPLICATE 2044
#define CMD_FRAME_RENAME 2045

// Info menu.
#define CMD_INFO_MENU 2050
#define CMD_HELP 2051
#define CMD_SCANNER_INFO 2052
#define CMD_SHOW_RULER 2053
#define CMD_ABOUT 2054

// The preview's shortcut menu and the windows.
#define CMD_PRESCAN 2061
#define CMD_SCAN 2062
#define CMD_SHOW_SCAN_CONTROL 2064
#define CMD_SHOW_JOB_LIST 2065
#define CMD_PREVIEW_WND 2067
#define CMD_FOCUS_SCAN_CONTROL 2068
#define CMD_FOCUS_JOB_LIST 2069
#define CMD_NORMAL_SIZE 2071
#define CMD_MAX_SIZE 2072
#define CMD_HIDE_SCAN_CONTROL 2075
#define CMD_HIDE_JOB_LIST 2076

// Scan modes.
#define MODE_RGB 2081
#define MODE_CMYK 2082
#define MODE_GRAY 2083  // 256 grey levels
#define MODE_LINEART 2084
#define MODE_OPTION_MENU 2086
#define MODE_256COLOR 2087  // 256-colour palette
#define MODE_GRAY_RED 2088
#define MODE_GRAY_GREEN 2089
#define MODE_GRAY_BLUE 2090
#define MODE_LINEART_RED 2091
#define MODE_LINEART_GREEN 2092
#define MODE_LINEART_BLUE 2093
#define MODE_HALFTONE 2094
#define MODE_16GRAY 2095
#define MODE_12BIT_COLOR 2096
#define MODE_FAX_STANDARD 2097
#define MODE_FAX_FINE 2098

// Sources (originals).
#define SRC_REFLECTIVE 2101
#define SRC_TRANSMISSIVE 2102
#define SRC_NEGATIVE 2103
#define SRC_FEEDER 2104
#define SRC_SLIDE_TRAY 2105
#define SRC_SHEET_LINE 2106
#define SRC_FLATBED 2107
#define SRC_NEGATIVE_DEFAULT 2111
#define SRC_NEGATIVE_AGFA 2113
#define SRC_NEGATIVE_FUJI 2114
#define SRC_NEGATIVE_KODAK 2115
#define SRC_NEGATIVE_KONICA 2116

// How the job list is run.
#define RUN_SINGLE 2121
#define RUN_MULTIPLE 2122
#define RUN_BATCH 2123

// Resolutions in dpi.
#define RES_DPI_1400 2131
#define RES_DPI_1200 2132
#define RES_DPI_1000 2133
#define RES_DPI_800 2134
#define RES_DPI_700 2135
#define RES_DPI_600 2136
#define RES_DPI_500 2137
#define RES_DPI_400 2138
#define RES_DPI_300 2139
#define RES_DPI_200 2140
#define RES_DPI_150 2141
#define RES_DPI_100 2142
#define RES_DPI_75 2143
#define RES_DPI_CUSTOM 2145
#define RES_DPI_USER1 2146
#define RES_DPI_USER2 2147
#define RES_DPI_USER3 2148
#define RES_DPI_1600 2150
#define RES_DPI_1800 2151
#define RES_DPI_2000 2152
#define RES_DPI_2100 2153
#define RES_DPI_2400 2154
#define RES_DPI_2800 2155
#define RES_DPI_3000 2156
#define RES_DPI_3200 2157
#define RES_DPI_3500 2158
#define RES_DPI_3600 2159
#define RES_DPI_4000 2160
#define RES_DPI_4200 2161
#define RES_DPI_4800 2162
#define RES_DPI_5000 2163
#define RES_DPI_5600 2164
#define RES_DPI_6000 2165
#define RES_DPI_6400 2166
#define RES_DPI_7000 2167
#define RES_DPI_7200 2168
#define RES_DPI_8000 2169
#define RES_DPI_8400 2170
#define RES_DPI_9000 2171
#define RES_DPI_9600 2172
#define RES_DPI_9800 2173
#define RES_DPI_10000 2174
#define RES_DPI_HIGHER 2175  // the popup of the higher resolutions

// Screen rulings in lpi.
#define RES_LPI_600 2181
#define RES_LPI_400 2182
#define RES_LPI_300 2183
#define RES_LPI_200 2184
#define RES_LPI_175 2185
#define RES_LPI_150 2186
#define RES_LPI_133 2187
#define RES_LPI_120 2188
#define RES_LPI_100 2189
#define RES_LPI_85 2190
#define RES_LPI_65 2191
#define RES_LPI_55 2192
#define RES_LPI_CUSTOM 2194
#define RES_LPI_USER1 2195
#define RES_LPI_USER2 2196
#define RES_LPI_USER3 2197

// Resolution kinds.
#define RES_KIND_DPI 2206
#define RES_KIND_LPI 2207

// Descreen.
#define DESCREEN_NONE 2211
#define DESCREEN_ART_PRINT 2212
#define DESCREEN_MAGAZINE 2213
#define DESCREEN_NEWSPAPER 2214
#define DESCREEN_CUSTOM 2216
#define DESCREEN_USER1 2217
#define DESCREEN_USER2 2218
#define DESCREEN_USER3 2219

// Filters.
#define FILTER_NONE 2223
#define FILTER_SHARPEN 2224
#define FILTER_SHARPEN_MORE 2225
#define FILTER_BLUR 2226
#define FILTER_BLUR_MORE 2227
#define FILTER_USM_MENU 2229
#define FILTER_USM_HIGH 2232
#define FILTER_USM_MEDIUM 2233
#define FILTER_USM_LOW 2234
#define FILTER_USM_CUSTOM 2235

// Scales.
#define SCALE_400 2241
#define SCALE_250 2242
#define SCALE_200 2243
#define SCALE_150 2244
#define SCALE_100 2245
#define SCALE_50 2246
#define SCALE_25 2247
#define SCALE_CUSTOM 2249

// Rotation.
#define ROTATE_NONE 2251
#define ROTATE_90 2252
#define ROTATE_180 2253
#define ROTATE_270 2254

// Preset slots (document types).
#define CMD_PRESET1 2261
#define CMD_PRESET2 2262
#define CMD_PRESET3 2263
#define CMD_PRESET4 2264
#define CMD_PRESET5 2265
#define CMD_PRESET1_AGAIN 2266  // slot 1, selecting CMD_PRESET1

// Image areas.
#define AREA_LETTER 2271
#define AREA_A4 2272
#define AREA_A5 2273
#define AREA_B5 2274
#define AREA_B6 2275
#define AREA_LEGAL 2276
#define AREA_CUSTOM 2277

// Accelerators of the main window.
#define CMD_KEY_PRESCAN 2281
#define CMD_KEY_SCAN_JOB 2282
#define CMD_KEY_ALT_X 2283
#define CMD_KEY_SCAN 2285

// Colour-matching printers: none, then one id per printer from 2302.
#define CMD_PRINTER_NONE 2300
#define CMD_PRINTER_BASE 2301  // printer k is CMD_PRINTER_BASE + k
