#include "framework/Owners.h"

#include "tests/framework/Fixture.h"

namespace {

class Owners : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        kit_test::EnableLog(true);
    }
    static int Deletes(int handle) {
        int n = 0;
        for (const auto& e : kit_test::Log()) n += e.op == "DeleteHandle" && e.handle == handle;
        return n;
    }
};

TEST_F(Owners, SharedImageIsDeletedOnceWithItsLastHolder) {
    ASSERT_TRUE(testpng::Write("pic.png", 4, 4, std::vector<uint8_t>(64, 200)));
    auto first = MakeImage("pic.png");
    const int handle = first->handle;
    ASSERT_NE(handle, -1);
    auto second = first;
    first.reset();
    EXPECT_EQ(Deletes(handle), 0);
    EXPECT_EQ(DrawImage(3, 4, second, 1), 0);
    second.reset();
    EXPECT_EQ(Deletes(handle), 1);
}

TEST_F(Owners, ReplacingAMemberDuringACallKeepsTheOwnerAlive) {
    ASSERT_TRUE(testpng::Write("pic.png", 4, 4, std::vector<uint8_t>(64, 200)));
    auto member = MakeImage("pic.png");
    const int handle = member->handle;
    auto draw = [&](std::shared_ptr<C_Image> image) {
        member = nullptr;  // the holder lets go meanwhile
        EXPECT_EQ(Deletes(handle), 0);
        return DrawGraphic(0, 0, image->handle, 1);
    };
    EXPECT_EQ(draw(member), 0);
    EXPECT_EQ(Deletes(handle), 1);
}

TEST_F(Owners, MissingFilesGiveHarmlessOwners) {
    auto image = MakeImage("Material/none.png");
    auto sound = MakeSound("Material/none.wav");
    EXPECT_EQ(image->handle, -1);
    EXPECT_EQ(sound->handle, -1);
    EXPECT_EQ(DrawImage(0, 0, image, 1), -1);
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    EXPECT_EQ(IsSoundPlaying(nullptr), -1);
    PlaySound(sound, 1);
    StopSound(sound);
    image.reset();
    sound.reset();
}

}  // namespace
