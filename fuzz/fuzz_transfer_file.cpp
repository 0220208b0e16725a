// libFuzzer target: bytes as a received transfer file, unpacked with a
// fuzzed set-up file name. The first byte is the name's length, the name
// follows, the rest is the file. Sizes stay capped and files are written only
// into the private Temp, "Saved Games" and "User Scenarios" folders.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/NetRecordsFixture.h"

namespace {
struct NameEffects : NetTransferEffects {
    std::string name;
    std::string SetupFileName() override { return name; }
    void TransferFailed(const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::NetJoinerFixture* fixture = new fuzzsupport::NetJoinerFixture();
    static NameEffects* names = new NameEffects();
    static NetTransfer* transfer =
        new NetTransfer(fixture->pump, fixture->services.Records(), fuzzsupport::PrivateTransferFolders(), names);
    if (size < 1) return 0;
    const size_t nameLength = std::min<size_t>(data[0], size - 1);
    names->name.assign(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::string path = transfer->Folders().temp + kTransferReceiveName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data + 1 + nameLength, 1, size - 1 - nameLength, f);
    std::fclose(f);
    transfer->ReceiveTransferFile();
    if (!fuzzsupport::FilesOnlyInAllowedFolders()) std::abort();
    fuzzsupport::ClearPrivateFiles();
    return 0;
}
