#pragma once
// The lobby's dialogs: the account (new account, log-in) and the message
// composer of the forum. Passwords are drawn masked and never written
// anywhere but the caller's record, which the caller clears once the lobby
// has them (ClearAccountRecord).
#include <cstdint>

inline constexpr int kAccountTextLength = 64;  // with the terminator
struct AccountRecord {
    int32_t mode = 0;  // 0 the first text only, 1 new account, 2 log-in
    char first[kAccountTextLength] = {};
    char user[kAccountTextLength] = {};
    char password[kAccountTextLength] = {};
    char third[kAccountTextLength] = {};
};
// Mode 1 template 114, mode 2 template 10042 (mode 0 too); a log-in ended
// with the new-account button (1149) turns the record to mode 1 and shows
// template 114. True on OK; false when cancelled or for a null record.
bool ShowAccountDialog(AccountRecord* record);
// Overwrites the record's texts, so the password does not linger.
void ClearAccountRecord(AccountRecord* record);

struct MessageComposerRecord {
    int32_t mode = 0;  // 0 a new topic, 1 a reply (the subject is shown, not edited)
    char subject[60] = {};
    char body[1024] = {};
};
// Template 115: OK needs a subject and a body. True on OK.
bool ShowMessageComposer(MessageComposerRecord* record);
