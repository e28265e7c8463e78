/*
 * Only marks the exit: each Update writes -1 as the scene id.
 */
#include "screens/C_Exit.h"

#include "framework/PlainScene.h"

void C_Exit::Init() { InitPlainScene(*this); }

bool C_Exit::Update() {
    *sceneId = -1;
    return false;
}

void C_Exit::Draw() {}
