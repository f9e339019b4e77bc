// The debug overlay's panels.
#include "engine/render/internal/ImGuiOverlay.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>


#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderQuality.h"

namespace engine {

namespace {
// These file-level values back the static DebugOverlay functions, so they can be set and read
// whether or not an ImGuiOverlay exists.
bool g_visible = false;
bool g_navView = false;
// The source lives inside a function so that it is constructed on first use, even when another
// file's static initializer asks for it first.
DebugOverlay::TriangleSource& NavSource() {
    static DebugOverlay::TriangleSource source;
    return source;
}
DebugStats g_stats;
constexpr size_t kLogLines = 12;
// A new engine starts with the overlay hidden and nothing wired, as a fresh run would.
const ResetHook resetOverlay{[] {
    g_visible = false;
    g_navView = false;
    NavSource() = nullptr;
    g_stats = {};
}};
}  // namespace

bool DebugOverlay::visible() { return g_visible; }
void DebugOverlay::SetNavMeshSource(TriangleSource source) { NavSource() = std::move(source); }
const DebugOverlay::TriangleSource& DebugOverlay::navMeshSource() { return NavSource(); }
bool DebugOverlay::navMeshView() { return g_navView; }
void DebugOverlay::SetNavMeshView(bool on) { g_navView = on; }
void DebugOverlay::SetVisible(bool on) { g_visible = on; }
// Hands out a mutable reference: other code writes its counts straight into it, and Draw reads
// them when it builds the panel.
DebugStats& DebugOverlay::stats() { return g_stats; }

// The ImGui context must exist before its IO, style or backends are touched. The destructor takes
// the same steps back in reverse.
ImGuiOverlay::ImGuiOverlay(SDL_Window* window, void* context) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // The listener may be called from any thread.
    logListener_ = Debug::AddListener([this](LogType type, std::string_view line) {
        // Draw holds the same mutex while it walks the lines, so a message logged from another
        // thread cannot change the deque under it.
        std::lock_guard lock(logMutex_);
        const char* prefix = type == LogType::Error ? "E " : type == LogType::Warning ? "W " : "  ";
        log_.push_back(prefix + std::string(line));
        // Each message adds one line and drops at most one, so the deque never holds more than
        // kLogLines.
        if (log_.size() > kLogLines) log_.pop_front();
    });
}

ImGuiOverlay::~ImGuiOverlay() {
    // The listener goes first because it captures this and writes to log_; a message arriving
    // later would reach a dead object. The backends shut down before the context they are attached
    // to.
    Debug::RemoveListener(logListener_);
    SetFreeCamera(false);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiOverlay::ProcessEvent(const SDL_Event& e) {
    // ImGui sees every event, including those the game gets too; the return value only decides
    // whether the game sees it.
    ImGui_ImplSDL2_ProcessEvent(&e);
    // What the panel wanted as of its last frame; releases always go on, so nothing the game
    // saw pressed stays held.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEMOTION: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

void ImGuiOverlay::SetFreeCamera(bool on) {
    freeCamera_ = on;
    if (!on) {
        // Get can return null when the camera no longer exists, so its object is destroyed only if
        // it is still there.
        if (Camera* c = freeCam_.Get()) Object::Destroy(c->gameObject());
        freeCam_ = nullptr;
        return;
    }
    // Switching on twice keeps the camera already flying instead of making a second one.
    if (freeCam_) return;
    // Looked up before the new camera is made and tagged, so the view copied below is the game's
    // and not the new camera's own.
    Camera* current = Camera::main();
    GameObject* go = GameObject::Create("Debug Free Camera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<Camera>();
    cam->SetDepth(1e6f);  // above every game camera while it flies
    if (current) {
        freePos_ = current->transform()->position();
        Vector3 e = current->transform()->eulerAngles();
        // Brings the angle into the signed range the pitch clamp works in: 350 degrees becomes
        // -10. Left at 350, the first mouse look would snap to 89.
        pitch_ = e.x > 180 ? e.x - 360 : e.x;
        yaw_ = e.y;
        cam->SetBackgroundColor(current->backgroundColor());
        cam->SetFieldOfView(current->fieldOfView());
        cam->SetFarClipPlane(current->farClipPlane());
    }
    freeCam_ = cam;
}

void ImGuiOverlay::UpdateFreeCamera(float dt) {
    Camera* cam = freeCam_.Get();
    if (!cam) return;
    // WASD + Q/E to fly, right mouse button held to look; Shift goes faster.
    int mx = 0, my = 0;
    // SDL returns the motion since the previous call. Reading it every frame, even without the
    // button held, throws away old motion that would otherwise make the view jump when looking
    // starts.
    Uint32 buttons = SDL_GetRelativeMouseState(&mx, &my);
    if (!ImGui::GetIO().WantCaptureMouse && (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT))) {
        yaw_ += static_cast<float>(mx) * 0.15f;
        // Ten pixels turn the view by 1.5 degrees. The clamp stops just short of straight up and
        // down, so the view cannot tip over.
        pitch_ = Mathf::Clamp(pitch_ + static_cast<float>(my) * 0.15f, -89.0f, 89.0f);
    }
    Quaternion rot = Quaternion(glm::radians(Vector3{pitch_, yaw_, 0}));
    if (!ImGui::GetIO().WantCaptureKeyboard) {
        const Uint8* k = SDL_GetKeyboardState(nullptr);
        // Key states are 0 or 1, so opposite keys cancel out. The vector is in the camera's own
        // axes until rot turns it into world space.
        Vector3 move{static_cast<float>(k[SDL_SCANCODE_D] - k[SDL_SCANCODE_A]), static_cast<float>(k[SDL_SCANCODE_E] - k[SDL_SCANCODE_Q]),
                     static_cast<float>(k[SDL_SCANCODE_W] - k[SDL_SCANCODE_S])};
        float speed = k[SDL_SCANCODE_LSHIFT] ? 40.0f : 10.0f;
        freePos_ += rot * move * speed * dt;
    }
    cam->transform()->SetPositionAndRotation(freePos_, rot);
}

void ImGuiOverlay::Draw(RendererModule& renderer) {
    // Unscaled time keeps the frame graph true and the free camera moving when the time scale
    // slider is at 0.
    const float dt = Time::unscaledDeltaTime();
    frameMs_[frameAt_] = dt * 1000.0f;
    // After the step frameAt_ points at the oldest sample, which is why PlotLines below takes it
    // as the offset that starts the graph.
    frameAt_ = (frameAt_ + 1) % 240;
    if (freeCamera_) UpdateFreeCamera(dt);
    // The counter starts at 1000, so the first Draw counts at once instead of showing 0 for 30
    // frames.
    if (++framesSinceCount_ >= 30) {  // a scene walk, twice a second
        framesSinceCount_ = 0;
        objectCount_ = static_cast<int>(Object::FindObjectsOfType<Transform>(true).size());  // one per object
    }

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({430, 0}, ImGuiCond_FirstUseEver);
    ImGui::Begin("Debug (F3)");
    float avg = 0;
    int filled = 0;
    // Slots not yet filled hold 0 and are left out, so the average is right from the start: 60
    // frames of 16 ms give 16, not 4.
    for (float f : frameMs_)
        if (f > 0) avg += f, ++filled;
    avg = filled ? avg / static_cast<float>(filled) : 0.0f;
    ImGui::Text("%.0f fps  %.2f ms", avg > 0 ? 1000.0f / avg : 0.0f, avg);
    ImGui::PlotLines("##frames", frameMs_, 240, frameAt_, "frame time (ms)", 0.0f, 50.0f, {410, 60});
    const RenderStats& s = renderer.stats();
    ImGui::Text("draw calls %d  triangles %d", s.drawCalls, s.triangles);
    ImGui::Text("  shadows: %d calls  %d triangles  %d casters", s.shadowDrawCalls, s.shadowTriangles, s.shadowCasters);
    ImGui::Text("instances %d  culled %d", s.instances, s.culled);
    ImGui::Text("build %.2f ms  submit %.2f ms", renderer.lastBuildMilliseconds(), renderer.lastSubmitMilliseconds());
    const RenderQuality& q = renderer.quality();
    // Masking the level with 3 keeps the index inside these four names.
    static const char* const kLevels[] = {"Low", "Normal", "High", "Ultra"};
    if (q.shadows) ImGui::Text("quality %s, shadows %d px over %.0f m", kLevels[q.level & 3], q.shadowMapSize, q.shadowDistance);
    else ImGui::Text("quality %s, shadows off", kLevels[q.level & 3]);
    ImGui::Text("figures: full < %.0f m, reduced < %.0f m, impostor < %.0f m", q.fullDetailDistance, q.reducedDetailDistance,
                q.figureDrawDistance);
    ImGui::Text("  drawn: full %d  reduced %d  impostor %d  hidden %d", s.figuresFull, s.figuresReduced, s.figuresImpostor,
                s.figuresHidden);
    // A negative count is shown as a dash, which sets it apart from a real zero.
    auto count = [](const char* name, int n) {
        if (n >= 0) ImGui::Text("%s %d", name, n);
        else ImGui::Text("%s -", name);
    };
    ImGui::Text("objects %d", objectCount_);
    count("physics bodies", g_stats.physicsBodies);
    count("live figures", g_stats.liveFigures);
    count("pooled objects", g_stats.pooledObjects);
    count("agents", g_stats.navAgents);
    ImGui::Separator();
    float scale = Time::timeScale();
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f)) Time::SetTimeScale(scale);
    // The checkbox edits a copy, so the change goes through SetFreeCamera, which creates or
    // destroys the camera along with the flag.
    bool fly = freeCamera_;
    if (ImGui::Checkbox("free-fly camera (WASD, QE, right mouse)", &fly)) SetFreeCamera(fly);
    ImGui::Checkbox("wireframe", &renderer.wireframe);
    if (NavSource()) ImGui::Checkbox("navigation mesh", &g_navView);
    ImGui::Separator();
    {
        std::lock_guard lock(logMutex_);
        // TextUnformatted prints the line as it is; with Text, a percent sign in a log message
        // would be taken as a format.
        for (const std::string& line : log_) ImGui::TextUnformatted(line.c_str());
    }
    ImGui::End();
    // Render closes the frame and builds the draw data, so it has to come after End and before
    // GetDrawData.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
