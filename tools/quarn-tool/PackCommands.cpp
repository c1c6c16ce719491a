#include "tools/quarn-tool/Commands.h"
#include "tools/quarn-tool/ToolFiles.h"

#include "kvlib/data/kvGenerics.h"

#include <string>
#include <vector>

// pack: the asset build makes the game's ".kvz" files with it. The result is decoded again
// before it is written, so a file that the game could not read is never produced.
int RunPackCommand(int argc, char** argv) {
    if (argc != 3) {
        return ToolFiles::Usage("pack", "pack IN OUT");
    }
    std::vector<uint8_t> content;
    if (!ToolFiles::Read("pack", argv[1], content)) {
        return 1;
    }
    std::vector<uint8_t> packed = content;
    if (!kvGenerics::EncodeKV(packed, KVFILE_PACKED)) {
        return ToolFiles::Fail("pack", argv[1], "cannot compress");
    }
    std::vector<uint8_t> check = packed;
    if (!kvGenerics::DecodeKV(check, KVFILE_PACKED) || check != content) {
        return ToolFiles::Fail("pack", argv[1], "too large to pack (the game inflates at most 64 MiB)");
    }
    return ToolFiles::Write("pack", argv[2], packed) ? 0 : 1;
}

int RunUnpackCommand(int argc, char** argv) {
    if (argc != 3) {
        return ToolFiles::Usage("unpack", "unpack IN OUT");
    }
    std::vector<uint8_t> data;
    if (!ToolFiles::Read("unpack", argv[1], data)) {
        return 1;
    }
    if (!kvGenerics::DecodeKV(data, KVFILE_PACKED)) {
        return ToolFiles::Fail("unpack", argv[1],
                               "not a packed file (bad or truncated stream, empty content, or over 64 MiB)");
    }
    return ToolFiles::Write("unpack", argv[2], data) ? 0 : 1;
}

// Scrambling is its own inverse: the same command unscrambles.
int RunScrambleCommand(int argc, char** argv) {
    if (argc != 3) {
        return ToolFiles::Usage("scramble", "scramble IN OUT");
    }
    std::vector<uint8_t> data;
    if (!ToolFiles::Read("scramble", argv[1], data)) {
        return 1;
    }
    kvGenerics::DecodeKV(data, KVFILE_SCRAMBLED);
    return ToolFiles::Write("scramble", argv[2], data) ? 0 : 1;
}
