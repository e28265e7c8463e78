/*
 * Tests C_Input's key file and its press queries. Each stored binding is one line of pad1 mask,
 * pad2 mask and key code. LoadKeyData accepts a file only when its first fourteen lines all parse,
 * stay in range and end in a line break. SaveKeyData writes CR LF lines to keyDataPath and gives
 * no sign of failure when the folder is missing. IsJustPressed and IsHeld compare padStatePrev
 * with padState and keyStatePrev with keyState. Poll shifts the current states into the previous
 * ones before reading the kit, so the order of Poll and the query decides what counts as new.
 */
#include "framework/Input.h"

#include "tests/framework/Fixture.h"

namespace {

// A relative path inside the GameFolder fixture's folder; SetUp points the input at it.
const char kKeyFile[] = "SaveData/keyData.dat";

// The exact bytes that SetDefaultBindings followed by SaveKeyData must produce: fourteen lines of
// three numbers, each ended by CR LF.
const char kDefaultFile[] =
    "8 8 200\r\n4 4 205\r\n1 1 208\r\n2 2 203\r\n128 128 44\r\n16 16 45\r\n32 32 46\r\n"
    "128 128 30\r\n256 256 31\r\n512 512 32\r\n1024 1024 16\r\n2048 2048 17\r\n0 0 1\r\n"
    "8192 8192 57\r\n";

// Fourteen lines whose binding i reads pad1 = i + 1, pad2 = 100 + i, key = 50 + i.
std::string Lines(int count, const char* end = "\n") {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::to_string(i + 1) + " " + std::to_string(100 + i) + " " + std::to_string(50 + i) + end;
    return s;
}

// Each test gets a fresh C_Input whose key file lies in the test's own folder.
class Input : public GameFolder {
protected:
    C_Input input;
    void SetUp() override {
        GameFolder::SetUp();
        input.keyDataPath = kKeyFile;
    }
};

TEST_F(Input, DefaultBindingsAreSavedByteForByteWithCrLf) {
    input.SetDefaultBindings();
    input.SaveKeyData();
    EXPECT_EQ(Read(kKeyFile), kDefaultFile);
    // Saving leaves no file in SaveData other than the key file.
    EXPECT_EQ(Entries("SaveData"), std::set<std::string>{"keyData.dat"});
}

TEST_F(Input, KeyFileCases) {
    struct Case {
        const char* name;
        std::string bytes;
        // The cases show that a key code above the accepted range, a negative one, a number too
        // large for int, a non-numeric line and a missing final line break each refuse the whole
        // file. Lines past the fourteenth are not read.
        bool loads;
    } cases[] = {
        {"fourteen LF lines", Lines(14), true},
        {"fourteen CR LF lines", Lines(14, "\r\n"), true},
        {"extra lines are ignored", Lines(14) + "9 9 9\nrubbish\n", true},
        {"thirteen lines", Lines(13), false},
        {"no final line end", Lines(14).substr(0, Lines(14).size() - 1), false},
        {"garbage", Lines(5) + "x y z\n" + Lines(8), false},
        {"key code 999", Lines(3) + "1 1 999\n" + Lines(10), false},
        {"negative key code", "1 1 -1\n" + Lines(13), false},
        {"number too large", "99999999999 1 1\n" + Lines(13), false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(kKeyFile, c.bytes);
        // The defaults are restored before each load, so the previous case's loaded bindings do
        // not carry over.
        input.SetDefaultBindings();
        EXPECT_EQ(input.LoadKeyData(), c.loads);
    }
}

TEST_F(Input, KeyFileFieldOrderIsPad1Pad2Key) {
    Write(kKeyFile, Lines(14));
    input.SetDefaultBindings();
    ASSERT_TRUE(input.LoadKeyData());
    // Only the first kStoredBindingCount bindings come from the file; binding 14 is not among
    // them.
    for (int i = 0; i < kStoredBindingCount; ++i) {
        EXPECT_EQ(input.bindings[i].pad1Mask, i + 1);
        EXPECT_EQ(input.bindings[i].pad2Mask, 100 + i);
        EXPECT_EQ(input.bindings[i].keyCode, 50 + i);
    }
    EXPECT_EQ(input.bindings[14].keyCode, 0);  // never stored, left alone
    input.SaveKeyData();
    EXPECT_EQ(Read(kKeyFile).substr(0, 13), "1 100 50\r\n2 1");
}

TEST_F(Input, MissingKeyFileDoesNotLoadAndIsNotCreated) {
    // A missing file counts as a failed load, and loading does not create it.
    EXPECT_FALSE(input.LoadKeyData());
    EXPECT_FALSE(Exists(kKeyFile));
}

TEST_F(Input, UnwritableKeyFileIsSilent) {
    // The folder does not exist, so the save cannot open its file. The test only requires that
    // SaveKeyData returns without creating the folder.
    input.keyDataPath = "NoSuchFolder/keyData.dat";
    input.SetDefaultBindings();
    input.SaveKeyData();
    EXPECT_FALSE(Exists("NoSuchFolder"));
}

// Pads and keys of the last two frames, then the question asked.
struct PressCase {
    const char* name;
    int padBefore, padNow;   // on the pad asked about
    bool keyBefore, keyNow;  // the binding's key
    // pad is 1-based. Pads outside 1..kPadCount and bindings outside the table must answer false.
    int binding, pad;
    bool just, held;
};

TEST_F(Input, JustPressedAndHeld) {
    input.SetDefaultBindings();
    const int a = PadButton(3), remapped = PadButton(6);
    // Moving pad2Mask to another bit shows that the queries test pad1Mask on every pad.
    input.bindings[BUTTON_A].pad2Mask = remapped;  // the second player's remap is not read here
    const PressCase cases[] = {
        {"pad goes down", 0, a, false, false, BUTTON_A, 1, true, true},
        {"pad stays down", a, a, false, false, BUTTON_A, 1, false, true},
        {"pad 2 tests the first player's mask", 0, a, false, false, BUTTON_A, 2, true, true},
        {"pad 2 with its own remapped bit", 0, remapped, false, false, BUTTON_A, 2, false, false},
        {"key goes down", 0, 0, false, true, BUTTON_A, 1, true, true},
        {"key stays down", 0, 0, true, true, BUTTON_A, 1, false, true},
        {"key answers for a pad that is not there", 0, 0, false, true, BUTTON_A, 3, true, true},
        {"quit has no pad bit", 0, PAD_DOWN, false, false, BUTTON_QUIT, 1, false, false},
        {"pad number 0", 0, a, false, false, BUTTON_A, 0, false, false},
        {"pad number 17", 0, a, false, false, BUTTON_A, 17, false, false},
        {"binding out of range", 0, a, false, true, 16, 1, false, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a copy, so it never sees the previous case's states.
        C_Input in = input;
        // Out-of-range pad numbers still need a valid slot to write to, so slot 0 is used; the
        // query must ignore it anyway.
        const int index = (c.pad >= 1 && c.pad <= kPadCount) ? c.pad - 1 : 0;
        in.padStatePrev[index] = c.padBefore;
        in.padState[index] = c.padNow;
        // For an out-of-range binding, binding 0's key is pressed instead. A true answer would
        // then mean the index was not checked.
        const int key = in.bindings[c.binding < kBindingCount ? c.binding : 0].keyCode;
        in.keyStatePrev[key] = c.keyBefore;
        in.keyState[key] = c.keyNow;
        EXPECT_EQ(in.IsJustPressed(c.binding, c.pad), c.just);
        EXPECT_EQ(in.IsHeld(c.binding, c.pad), c.held);
    }
}

// The mask has two bits and one was already down last frame, so the press is not new even though
// the other bit just went down.
TEST_F(Input, JustPressedFailsWhileAnyBitOfTheMaskWasHeld) {
    input.SetDefaultBindings();
    input.bindings[BUTTON_A].pad1Mask = PadButton(3) | PadButton(0);
    input.padStatePrev[0] = PadButton(0);
    input.padState[0] = PadButton(3) | PadButton(0);
    EXPECT_FALSE(input.IsJustPressed(BUTTON_A, 1));
}

TEST_F(Input, FirstNewPadButton) {
    struct Case {
        // Only bits set now and not before count. With several new bits, each case expects a
        // single one. A bit held before is never returned, and a bit beyond those scanned gives 0.
        int before, now, expected;
    } cases[] = {
        {0, PadButton(3) | PadButton(0), PadButton(0)},
        {PadButton(0), PadButton(3) | PadButton(0), 0},
        {0, 0, 0},
        {0, PAD_UP, PAD_UP},
        {0, PadButton(12), 0},  // past bit 15
        {0, PadButton(13) | PadButton(12) | PadButton(1), PadButton(1)},
    };
    for (const Case& c : cases) {
        // Pad 5 lives in slot 4, because pad numbers are 1-based.
        input.padStatePrev[4] = c.before;
        input.padState[4] = c.now;
        EXPECT_EQ(input.FirstNewPadButton(5), c.expected) << std::hex << c.before << " " << c.now;
    }
    // Pad numbers 0 and 17 lie outside the pads and give 0.
    EXPECT_EQ(input.FirstNewPadButton(0), 0);
    EXPECT_EQ(input.FirstNewPadButton(17), 0);
}

TEST_F(Input, PollShiftsPadsAndKeys) {
    // Two fake pads, with pad 2 holding PadButton(3) and key Z down; both match BUTTON_A's default
    // binding.
    kit_test::SetPadCount(2);
    kit_test::SetPad(2, PadButton(3));
    kit_test::SetKey(KEY_Z, true);
    input.SetDefaultBindings();
    // After the first Poll the previous states are empty, so the pad bit and the key are both new.
    input.Poll();
    EXPECT_TRUE(input.IsJustPressed(BUTTON_A, 2));
    // The second Poll copies the first frame into the previous states. Nothing is new any more,
    // yet the press is still held.
    input.Poll();
    EXPECT_FALSE(input.IsJustPressed(BUTTON_A, 2));
    EXPECT_TRUE(input.IsHeld(BUTTON_A, 1));  // the key, whatever the pad
    EXPECT_EQ(input.padStatePrev[1], PadButton(3));
}

}  // namespace
