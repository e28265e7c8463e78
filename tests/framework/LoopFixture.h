#pragma once
// The frame loop in a scratch game folder (Fixture.h): the clock at 1000 and
// the kit's call log on from the start.
#include "framework/SceneManager.h"
#include "kit/kit_test.h"
#include "tests/framework/Fixture.h"

inline constexpr char kKeyFile[] = "SaveData/keyData.dat";

// How often the kit's call log holds op.
inline int Count(const char* op) {
    int n = 0;
    for (const auto& e : kit_test::Log()) n += e.op == op;
    return n;
}

class Loop : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        kit_test::SetClock(1000);
        kit_test::EnableLog(true);
    }
};
