// Any bytes as the key-binding file: the bindings that load use only keys the
// keyboard has, every test on them stays inside the pad and key arrays, and
// what is saved loads back as the same bindings.
#include "GameFuzz.h"
#include "framework/Input.h"

#include <cstring>

namespace {
const char kKeyFile[] = "SaveData/keyData.dat";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    WriteHostFile(kKeyFile, AsString(data, size));
    C_Input input;
    input.keyDataPath = kKeyFile;
    if (!input.LoadKeyData()) input.SetDefaultBindings();
    for (const KeyBinding& b : input.bindings)
        if (b.keyCode < 0 || b.keyCode >= kKeyCount) abort();

    // A frame with every key and a few pad bits down after one with none.
    kit_test::SetPadCount(2);
    kit_test::ClearKeys();
    kit_test::SetPad(1, 0);
    kit_test::SetPad(2, 0);
    input.Poll();
    for (int k = 0; k < kKeyCount; ++k) kit_test::SetKey(k, true);
    kit_test::SetPad(1, PAD_DOWN | PAD_LEFT | PAD_RIGHT | PAD_UP | PadButton(1));
    kit_test::SetPad(2, PadButton(3) | PadButton(8));
    input.Poll();
    int seen = 0;
    for (int binding = -1; binding <= kBindingCount; ++binding)
        for (int pad = 0; pad <= kPadCount + 1; ++pad)
            seen += input.IsJustPressed(binding, pad) + input.IsHeld(binding, pad);
    for (int pad = 0; pad <= kPadCount + 1; ++pad) seen += input.FirstNewPadButton(pad) != 0;
    if (seen < 0) abort();

    input.SaveKeyData();
    C_Input again;
    again.keyDataPath = kKeyFile;
    if (!again.LoadKeyData()) abort();
    if (std::memcmp(again.bindings, input.bindings, sizeof(KeyBinding) * kStoredBindingCount) != 0) abort();
    kit_test::ClearKeys();
    return 0;
}
