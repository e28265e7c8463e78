// Any bytes as the option file: the COM level that loads is always one the
// character select offers, and what is saved loads back unchanged.
#include "GameFuzz.h"
#include "framework/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    WriteHostFile("SaveData/OptionData.dat", AsString(data, size));
    optionData = OptionData{};
    LoadOptionData();
    if (optionData.maxComLevel < 9 || optionData.maxComLevel > 15) abort();
    const OptionData loaded = optionData;
    SaveOptionData();
    optionData = OptionData{};
    LoadOptionData();
    if (optionData.fullscreen != loaded.fullscreen || optionData.showFps != loaded.showFps ||
        optionData.maxComLevel != loaded.maxComLevel)
        abort();
    return 0;
}
