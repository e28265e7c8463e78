// The scene factory of the framework's tests: every id builds a scene that
// does nothing, so no scene of the game is linked in and the frame loop is
// tested on its own.
#include <memory>

#include "framework/Scene.h"

namespace {

class IdleScene : public C_Scene {
public:
    void Init() override {}
    bool Update() override { return false; }
    void Draw() override {}
};

}  // namespace

std::unique_ptr<C_Scene> CreateScene(int) { return std::make_unique<IdleScene>(); }
