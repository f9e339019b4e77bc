// The template store: registered templates arrive on a later frame; unknown addresses fail.
#include "engine/assets/Addressables.h"
#include "engine/async/Task.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

class AddressablesTest : public EngineTest {
protected:
    // Each call makes a separate Template, so pointer comparisons can tell two of them apart. The
    // lambda does not run here but when an object is built from the template, so the tag shows up
    // on the instance.
    TemplatePtr MakeTemplate(const std::string& name) {
        return std::make_shared<Template>(name, [](GameObject& root) { root.SetTag("Enemy"); });
    }
};

TEST_F(AddressablesTest, ARegisteredTemplateArrivesOnTheNextFrame) {
    TemplatePtr zombie = MakeTemplate("Zombie");
    Addressables::RegisterTemplate("Enemies/Zombie", zombie);
    Step();

    auto handle = Addressables::LoadAssetAsync("Enemies/Zombie");
    int calls = 0;
    // Subscribing before the load is delivered leaves the callback waiting, so `calls` stays 0
    // until the next Step. The handle passed in already carries its final status when the callback
    // runs.
    handle.OnCompleted([&](const AsyncOperationHandle<TemplatePtr>& h) {
        ++calls;
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
    });
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(handle.isDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::None);
    // The request counts as pending from the call until its delivery, which keeps "not done yet"
    // apart from "failed".
    EXPECT_EQ(Addressables::PendingCount(), 1);

    Step();
    ASSERT_TRUE(handle.isDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(handle.Result(), zombie) << "the registered template itself, so pools keyed by it match";
    EXPECT_EQ(calls, 1);
    // Late subscribers hear at once; nothing runs twice.
    int late = 0;
    handle.OnCompleted([&](const AsyncOperationHandle<TemplatePtr>&) { ++late; });
    EXPECT_EQ(late, 1);
    Run(3);
    EXPECT_EQ(calls, 1);

    // The template builds a fresh object.
    GameObject* go = Object::Instantiate(*handle.Result());
    // The tag is set only by the lambda in MakeTemplate, so finding it here proves that
    // Instantiate ran the builder.
    EXPECT_EQ(go->tag(), "Enemy");
}

TEST_F(AddressablesTest, AnUnknownAddressFailsOnALaterFrameAndIsLogged) {
    auto handle = Addressables::LoadAssetAsync("Enemies/Nope");
    bool failed = false;
    handle.OnCompleted(
        [&](const AsyncOperationHandle<TemplatePtr>& h) { failed = h.Status() == AsyncOperationStatus::Failed; });
    // Even a hopeless address does not fail inside the call, so callers can attach OnCompleted
    // first and treat success and failure alike.
    EXPECT_FALSE(handle.isDone());
    Step();
    EXPECT_TRUE(failed);
    // A failed load has no template to offer, so check Status before following Result, as the
    // Loader routine below does.
    EXPECT_EQ(handle.Result(), nullptr);
    EXPECT_EQ(handle.OperationException(), "No template is registered at address 'Enemies/Nope'");
    EXPECT_EQ(log.Count("[Addressables] No template is registered at address 'Enemies/Nope'"), 1);

    // Refused registrations leave nothing behind.
    Addressables::RegisterTemplate("", MakeTemplate("x"));
    // An empty address and a null template are each refused, and HasTemplate stays false for both.
    Addressables::RegisterTemplate("Enemies/Null", nullptr);
    EXPECT_FALSE(Addressables::HasTemplate(""));
    EXPECT_FALSE(Addressables::HasTemplate("Enemies/Null"));
    EXPECT_TRUE(log.Contains("[Addressables] Refused to register no template at address 'Enemies/Null'"));
}

TEST_F(AddressablesTest, ARoutineWaitsForSeveralLoadsAndACallbackCanLoadAgain) {
    Addressables::RegisterTemplate("a", MakeTemplate("A"));
    Addressables::RegisterTemplate("b", MakeTemplate("B"));
    struct Loader : Behaviour {
        std::vector<std::string> loaded;
        int frameDone = -1;
        Task<> Load() {
            for (const char* address : {"a", "missing", "b"}) {
                auto h = Addressables::LoadAssetAsync(address);
                // WaitUntil takes only named conditions, so the lambda needs a variable. It holds
                // its own copy of the handle.
                auto done = [h] { return h.isDone(); };
                co_await WaitUntil(done);
                loaded.push_back(h.Status() == AsyncOperationStatus::Succeeded ? h.Result()->name() : "failed");
            }
            frameDone = Time::frameCount();
        }
    };
    auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
    // Counting from this frame, "a" arrives at start + 1, "missing" fails at start + 2 and "b"
    // arrives at start + 3, because each request is made only after the one before it has ended.
    int start = Time::frameCount();
    loader->StartCoroutine(loader->Load());
    Run(10);
    EXPECT_EQ(loader->loaded, (std::vector<std::string>{"A", "failed", "B"}));
    // Each load is delivered on the frame after its request, before the routines resume.
    EXPECT_EQ(loader->frameDone, start + 3);

    // A completion callback may ask for another template; that one arrives a frame later.
    auto first = Addressables::LoadAssetAsync("a");
    // Declared outside the callback, so the handle is still there to inspect after the callback
    // has returned.
    AsyncOperationHandle<TemplatePtr> second;
    first.OnCompleted([&](const AsyncOperationHandle<TemplatePtr>&) { second = Addressables::LoadAssetAsync("b"); });
    Step();
    ASSERT_TRUE(second.IsValid());
    // A request made during delivery has to miss the pass under way; otherwise a callback that
    // keeps loading could hold one frame without end.
    EXPECT_FALSE(second.isDone());
    Step();
    EXPECT_EQ(second.Status(), AsyncOperationStatus::Succeeded);
}

}  // namespace
}  // namespace engine::test
