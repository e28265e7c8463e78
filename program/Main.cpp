#include "program/WinMain.h"
#include "kit/kit.h"

int main() {
    PrepareProcess();
    return WinMain();
}
