// grimfield-pictures ASSETS OUTDIR [--sheet FILE]: draws every picture the game ships by address
// into OUTDIR/<address>.png (the nextbot faces, the item menu's thumbnails, the weapon slots'
// icons and the pickups' pictures), reading the figures' looks from ASSETS/figures/looks.json;
// with --sheet, also one contact sheet of them all. The output is the same on every run, so the
// committed pictures can be checked against it.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tools/pictures/Pictures.h"

namespace {

using namespace drawing;
using namespace pictures;

constexpr int kFaceSize = 512, kThumbnailSize = 128, kIconSize = 128;

struct Job {
    std::string address;
    std::function<Picture()> draw;
    int sheetRow;
};

Picture Sampled(int size, std::function<Rgba(float, float, float)> sample) {
    Picture p = Render(size, size, 4, sample);
    BleedColour(p, 4);
    return p;
}

const game::FigureLook& LookOf(const game::FigureLooks& looks, const std::string& id, game::FigureKind kind) {
    const game::FigureLook* look = looks.Find(id);
    if (!look || look->kind != kind) throw std::runtime_error("figures/looks.json has no look \"" + id + "\" of its kind");
    return *look;
}

std::vector<Job> Jobs(const game::FigureLooks& looks) {
    std::vector<Job> jobs;
    const std::pair<const char*, Face> faces[] = {
        {"grin", Face::Grin}, {"stare", Face::Stare}, {"scream", Face::Scream}, {"shadow", Face::Shadow}};
    // The faces at the addresses the looks give the nextbots.
    for (auto [name, face] : faces)
        jobs.push_back({LookOf(looks, std::string("nextbot_") + name, game::FigureKind::Billboard).face,
                        [face] { return Sampled(kFaceSize, [face](float x, float y, float px) { return SampleFace(face, x, y, px); }); }, 0});

    const std::pair<const char*, Pose> figures[] = {{"enemy_walker", Pose::Shamble}, {"enemy_runner", Pose::Sprint},
                                                    {"enemy_brute", Pose::Loom},     {"ally_soldier", Pose::Rifle},
                                                    {"ally_medic", Pose::Carry}};
    for (auto [id, pose] : figures) {
        const game::FigureLook& look = LookOf(looks, id, game::FigureKind::Humanoid);
        jobs.push_back({std::string("UI/Items/") + id, [&look, pose] {
                            Picture p = DrawFigure(look, pose, kThumbnailSize);
                            BleedColour(p, 4);
                            return p;
                        }, 1});
    }
    for (auto [name, face] : faces)
        jobs.push_back({std::string("UI/Items/nextbot_") + name,
                        [face] { return Sampled(kThumbnailSize, [face](float x, float y, float px) { return SampleFace(face, (x - 0.03f) / 0.94f, (y - 0.03f) / 0.94f, px / 0.94f); }); }, 1});
    const std::pair<const char*, Vehicle> vehicles[] = {
        {"vehicle_jeep", Vehicle::Jeep}, {"vehicle_truck", Vehicle::Truck}, {"vehicle_buggy", Vehicle::Buggy}};
    for (auto [id, vehicle] : vehicles)
        jobs.push_back({std::string("UI/Items/") + id,
                        [vehicle] { return Sampled(kThumbnailSize, [vehicle](float x, float y, float px) { return SampleVehicle(vehicle, x, y, px); }); }, 2});

    // Tools in the menu, and every weapon in the slots and on the ground, by the name its
    // definition gives its pictures.
    struct Kit {
        Gear gear;
        const char* item;    // UI/Items/..., or null when the menu has no such item
        const char* icon;    // UI/Weapons/...
        const char* pickup;  // UI/Pickups/...
    };
    const Kit kits[] = {{Gear::Shrink, "tool_shrink", "booster_shrink", "syringe_shrink"},
                        {Gear::Grow, "tool_grow", "booster_grow", "syringe_grow"},
                        {Gear::Revive, "tool_revive", "booster_revive", "syringe_revive"},
                        {Gear::Shield, "tool_shield", "booster_shield", "syringe_shield"},
                        {Gear::Doom, "tool_doom", "booster_doom", "syringe_doom"},
                        {Gear::Pistol, nullptr, "pistol", "pistol"},
                        {Gear::Rifle, nullptr, "rifle", "rifle"},
                        {Gear::Shotgun, nullptr, "shotgun", "shotgun"},
                        {Gear::Bat, nullptr, "bat", "bat"},
                        {Gear::Spawner, nullptr, "spawner", "spawner"}};
    auto gear = [](Gear g, int size) { return Sampled(size, [g](float x, float y, float px) { return SampleGear(g, x, y, px); }); };
    for (const Kit& k : kits)
        if (k.item) jobs.push_back({std::string("UI/Items/") + k.item, [g = k.gear, gear] { return gear(g, kThumbnailSize); }, 2});
    for (const Kit& k : kits) jobs.push_back({std::string("UI/Weapons/") + k.icon, [g = k.gear, gear] { return gear(g, kIconSize); }, 3});
    // Pickups lie in the level: a light halo keeps them readable on grass and on concrete,
    // with the weapon drawn a little smaller to leave it room.
    for (const Kit& k : kits)
        jobs.push_back({std::string("UI/Pickups/") + k.pickup, [g = k.gear] {
                            Picture drawn = Render(kIconSize, kIconSize, 4, [g](float x, float y, float px) {
                                return SampleGear(g, (x - 0.07f) / 0.86f, (y - 0.07f) / 0.86f, px / 0.86f);
                            });
                            Picture p = Halo(drawn, 5.0f, Hex(0xfff6d8, 0.92f));
                            BleedColour(p, 4);
                            return p;
                        }, 4});
    // The crosshair's arms: a white bar with a dark rim, readable on sky and on sand alike; it
    // is stretched to each arm's length, so it fills its square.
    jobs.push_back({"UI/Crosshair/dot", [] {
                        return Sampled(32, [](float x, float y, float) {
                            Rgba c{0, 0, 0, 0};
                            FillOutlined(c, Box(x, y, 0.5f, 0.5f, 0.38f, 0.38f, 0.12f), Hex(0xffffff), Hex(0x1b1e24, 0.7f), 0.1f);
                            return c;
                        });
                    }, 3});
    return jobs;
}

// Every picture on one sheet, a row per group, on a dark ground with a lighter cell each.
Picture Sheet(const std::vector<std::pair<const Job*, Picture>>& drawn) {
    const int cell = 136, margin = 12, columns = 10;
    std::vector<std::vector<const Picture*>> rows(5);
    for (const auto& [job, picture] : drawn) rows[static_cast<size_t>(job->sheetRow)].push_back(&picture);
    int height = margin;
    std::vector<int> rowTop;
    for (size_t r = 0; r < rows.size(); ++r) {
        rowTop.push_back(height);
        const int cellSize = r == 0 ? 2 * cell : cell;
        const int lines = static_cast<int>((rows[r].size() + columns - 1) / columns);
        height += (r == 0 ? 1 : lines) * (cellSize + margin / 2) + margin;
    }
    const int width = margin * 2 + columns * (cell + margin / 2);
    Picture sheet = Render(width, height, 1, [](float, float y, float) { return Mix(Hex(0x30343c), Hex(0x23262d), y); });
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < rows[r].size(); ++i) {
            const Picture& p = *rows[r][i];
            const int big = r == 0 ? 2 : 1;
            const int perRow = r == 0 ? 4 : columns;
            const int x = margin + static_cast<int>(i % perRow) * (cell * big + margin / 2) + (r == 0 ? cell / 2 : 0);
            const int y = rowTop[r] + static_cast<int>(i / perRow) * (cell * big + margin / 2);
            Blit(sheet, Render(cell * big, cell * big, 1, [](float, float, float) { return Hex(0x454b56); }), x, y);
            const Picture fitted = p.width > cell * big ? Shrink(p, (p.width + cell * big - 1) / (cell * big)) : p;
            Blit(sheet, fitted, x + (cell * big - fitted.width) / 2, y + (cell * big - fitted.height) / 2);
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--sheet")) {
        std::fprintf(stderr, "usage: grimfield-pictures ASSETS OUTDIR [--sheet FILE]\n");
        return 2;
    }
    const std::filesystem::path assets = argv[1], out = argv[2];
    try {
        // The looks are read as the game reads them; anything the game would complain of stops
        // the drawing.
        engine::Debug::SetConsoleEnabled(false);
        engine::Paths::SetAssetsDirectory(assets);
        engine::LogCapture log;
        const auto looks = game::FigureLooks::Load();
        for (const auto& line : log.Messages()) std::fprintf(stderr, "grimfield-pictures: %s\n", line.c_str());
        if (!log.Messages().empty() || looks->looks.empty()) throw std::runtime_error("the looks do not read cleanly");
        const std::vector<Job> jobs = Jobs(*looks);
        std::vector<std::pair<const Job*, Picture>> drawn;
        for (const Job& job : jobs) {
            const std::filesystem::path file = out / (job.address + ".png");
            std::filesystem::create_directories(file.parent_path());
            Picture p = job.draw();
            if (!WritePng(p, file.string())) throw std::runtime_error("cannot write " + file.string());
            std::printf("%s\n", file.string().c_str());
            if (argc == 5) drawn.emplace_back(&job, std::move(p));
        }
        if (argc == 5) {
            if (!WritePng(Sheet(drawn), argv[4])) throw std::runtime_error(std::string("cannot write ") + argv[4]);
            std::printf("%s\n", argv[4]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "grimfield-pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
