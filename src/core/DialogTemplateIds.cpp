// Every dialog template the program runs, with the controls its code
// addresses: id, kind and, for an edit, the most characters the field its
// text is copied into takes. The resource loader refuses a resource file whose
// templates do not hold these.
#include <map>
#include <vector>

#include "core/DialogTemplates.h"

namespace {
using K = DialogControlKind;
constexpr K kS = K::kStatic, kG = K::kGroup, kB = K::kButton, kC = K::kCheck, kR = K::kRadio, kE = K::kEdit, kCo = K::kCombo,
            kSl = K::kSlider, kP = K::kPicture;
}  // namespace

const std::map<int, std::vector<RegisteredDialogControl>>& RegisteredDialogControls() {
    static const std::map<int, std::vector<RegisteredDialogControl>> table = {
        // Editor texts: the two texts of 4096 characters.
        {104, {{1026, kE, 4096}, {1027, kE, 4096}, {1, kB}, {2, kB}}},
        // Name prompt: at most 254 characters less the caller's reserve.
        {105, {{1030, kE, 254}, {1, kB}, {2, kB}}},
        // Editor settings.
        {111,
         {{1110, kR}, {1111, kR}, {1112, kR}, {1113, kR}, {1114, kR}, {1115, kR}, {1116, kR}, {1117, kR}, {1118, kR},
          {1119, kR}, {1120, kC}, {1121, kC}, {1122, kC}, {1123, kC}, {1124, kC}, {1125, kC}, {1126, kC},
          {1127, kB}, {1, kB}, {2, kB}}},
        // New account (and the first-text form): 63 characters each.
        {114,
         {{1144, kE, 63}, {1145, kE, 63}, {1146, kE, 63}, {1147, kE, 63}, {1148, kE, 63}, {1166, kS}, {1149, kB},
          {1, kB}, {2, kB}}},
        // Message composer: subject 59, body 1023.
        {115, {{1150, kE, 59}, {1149, kE, 1023}, {1, kB}, {2, kB}}},
        // Options.
        {116,
         {{1078, kC}, {1079, kC}, {1040, kCo}, {1042, kCo}, {1080, kC}, {1081, kC}, {1082, kC}, {1085, kC},
          {1025, kCo}, {1036, kCo}, {1056, kCo}, {1120, kC}, {1109, kSl}, {1077, kC}, {1075, kC}, {1076, kC},
          {1072, kR}, {1073, kR}, {1165, kC}, {1161, kR}, {1162, kR}, {1089, kP}, {1152, kR}, {1154, kR},
          {1155, kR}, {1153, kG}, {1156, kG}, {1041, kS}, {1039, kS}, {1157, kS}, {1160, kS}, {1023, kS},
          {1008, kS}, {1034, kS}, {1159, kS}, {1158, kG}, {1163, kS}, {1164, kS}, {1, kB}, {2, kB}}},
        // Name entry (saved games): 259 characters read back.
        {251, {{1031, kE, 259}, {1, kB}, {2, kB}}},
        // Sound-off notice.
        {274, {{1038, kC}, {1, kB}}},
        // Assertion.
        {10000, {{10001, kB}, {10002, kB}, {10003, kB}, {10008, kB}, {10005, kS}, {10007, kS}}},
        // Save scenario: file name 19, description 49.
        {10026, {{1007, kE, 19}, {1004, kE, 49}, {1, kB}, {2, kB}}},
        // Message boxes: OK, OK/Cancel, Yes/No.
        {10029, {{1016, kS}, {1, kB}}},
        {10030, {{1016, kS}, {1, kB}, {2, kB}}},
        {10031, {{1016, kS}, {6, kB}, {7, kB}}},
        // Second name prompt: 27 characters.
        {10038, {{1091, kE, 27}, {1, kB}, {2, kB}}},
        // Victory locations: per side and row a label, a combo and a value of 5 characters.
        {10039,
         {{1128, kS}, {1129, kS}, {1130, kS}, {1131, kS}, {1132, kCo}, {1133, kCo}, {1134, kCo}, {1135, kCo},
          {1136, kE, 5}, {1137, kE, 5}, {1138, kE, 5}, {1139, kE, 5}, {1, kB}, {2, kB}}},
        // Log-in.
        {10042, {{1144, kE, 63}, {1145, kE, 63}, {1146, kE, 63}, {1149, kB}, {1, kB}, {2, kB}}},
        // Lobby help tip: three tips of two statics each.
        {10043, {{1164, kS}, {1165, kS}, {1168, kS}, {1169, kS}, {1170, kS}, {1171, kS}, {1026, kC}, {1, kB}}},
        // Connection warning.
        {10044, {{1170, kS}, {1026, kC}, {1, kB}}},
    };
    return table;
}
