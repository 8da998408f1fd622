// building_generator: writes a level's destructible building (a template and its mesh pack).
//
//   building_generator --name tower_level_1 --floors 4 --width 10 --depth 10 --pieces 8 --seed 11
//
// writes assets/templates/tower_level_1.json and assets/meshes/tower_level_1.gfpack.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/building_generator/building_writer.h"

namespace {

// Makes the folders first, since ofstream does not create them. Binary mode stops newline
// translation, which would alter the pack's bytes on Windows.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// "all", or a comma list of kind group names (glass,pillars,floors,walls,doors,railings,sections,props).
bool ParseKinds(const std::string& text, std::array<bool, gf::tools::kKindCount>& kinds, std::string& error) {
  if (text == "all") {
    kinds.fill(true);
    return true;
  }
  // Starts from none, so the list names exactly what is present: "walls,floors" leaves the other
  // six kinds off. An empty text gives no words and leaves all of them off without an error.
  kinds.fill(false);
  std::stringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    bool found = false;
    for (int k = 1; k <= gf::tools::kKindCount; ++k) {
      std::string name = gf::tools::KindGroupName(static_cast<gf::tools::PartKind>(k));
      // Only the group name is lowered, so the words must already be in lower case: "Glass" is
      // refused. The cast matters because tolower is undefined for negative char values.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (word == name) kinds[k - 1] = found = true;
    }
    if (!found) {
      error = "--kinds: unknown kind '" + word +
              "' (glass, pillars, floors, walls, doors, railings, sections, props)";
      return false;
    }
  }
  return true;
}

}  // namespace

// Exits with 2 for a bad name or kind list, 1 when generating or writing fails and 0 on success;
// errors found while parsing options exit with CLI11's own code.
int main(int argc, char** argv) {
  CLI::App app{"Writes a destructible building: a template in the building layout and its mesh pack."};
  gf::tools::GeneratorDef def;
  // The asset folder is set at build time through GF_ASSET_DIR, and --assets replaces it for one
  // run.
  std::string name = "building", assets = GF_ASSET_DIR, kinds = "all";
  app.add_option("--name", name, "file name of the template and pack (letters, digits, _ and -)")->required();
  app.add_option("--floors", def.floors, "storeys above the plinth")->check(CLI::Range(1, 40));
  app.add_option("--width", def.width, "footprint along x")->check(CLI::Range(5.f, 60.f));
  app.add_option("--depth", def.depth, "footprint along z")->check(CLI::Range(5.f, 60.f));
  app.add_option("--storey-height", def.storeyHeight, "floor top to floor top")->check(CLI::Range(2.8f, 6.f));
  app.add_option("--windows", def.windowsPerSide, "windows per side (0: as many as fit)")
      ->check(CLI::Range(0, 20));
  app.add_option(
      "--kinds", kinds,
      "kinds present: all, or a comma list (glass,pillars,floors,walls,doors,railings,sections,props)");
  app.add_option("--pieces", def.pieces, "pieces of a 2 x 2 wall part; other parts scale with size")
      ->check(CLI::Range(1.f, 200.f));
  app.add_option("--seed", def.seed, "the same seed writes the same files");
  app.add_option("--palette", def.palette, "tower colours")->check(CLI::IsMember({"sand", "slate"}));
  app.add_option("--assets", assets, "asset folder to write into");
  // This macro returns from main itself on a parse error, a failed range check or --help, so the
  // code below sees only values that passed the checks above.
  CLI11_PARSE(app, argc, argv);

  // The name goes into two file paths and into every mesh reference, so separators, dots and the
  // '#' that precedes a mesh index are kept out.
  if (name.empty() ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
          std::string::npos) {
    std::fprintf(stderr, "building_generator: --name '%s': use letters, digits, _ and - only\n",
                 name.c_str());
    return 2;
  }
  std::string error;
  if (!ParseKinds(kinds, def.kinds, error)) {
    std::fprintf(stderr, "building_generator: %s\n", error.c_str());
    return 2;
  }
  // Relative to the asset folder: the template stores it as it is, and joining it to the root
  // below gives the file to write, so both refer to the same pack.
  const std::string packPath = "meshes/" + name + ".gfpack";
  const gf::tools::GeneratedBuilding building = gf::tools::GenerateBuilding(def, packPath, error);
  // Checked before anything is written, so a failed generation leaves existing files untouched.
  if (!error.empty()) {
    std::fprintf(stderr, "building_generator: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path root(assets);
  // The pack goes first and || stops at a failure, so no new template is written when its pack
  // could not be.
  if (!WriteFile(root / packPath, building.packBytes) ||
      !WriteFile(root / "templates" / (name + ".json"), building.templateJson)) {
    std::fprintf(stderr, "building_generator: cannot write into %s\n", assets.c_str());
    return 1;
  }
  std::printf(
      "building_generator: %s: %d parts, %d pieces, %d never-breaking objects; pack %zu bytes, template %zu "
      "bytes\n",
      name.c_str(), building.parts, building.pieces, building.solids, building.packBytes.size(),
      building.templateJson.size());
  std::printf("  pieces by kind:");
  // The counters start at 0 but PartKind starts at 1, hence k + 1 for the name.
  for (int k = 0; k < gf::tools::kKindCount; ++k)
    std::printf(" %s %d (at most %d a part)",
                gf::tools::KindGroupName(static_cast<gf::tools::PartKind>(k + 1)), building.piecesOfKind[k],
                building.mostPiecesOfKind[k]);
  std::printf("\n");
  return 0;
}
