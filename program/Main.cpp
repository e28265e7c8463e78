#include "kit/kit.h"
#include "program/WinMain.h"

int main() {
    PrepareProcess();
    return WinMain();
}
