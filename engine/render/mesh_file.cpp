/*
 * Reads and writes triangle meshes as line-based text. Loading reads the file into a string, which
 * the parser goes through once: header, optional settings, vertices, then triangles. NextLine
 * supplies the lines and keeps the line number that errors carry. Vertices come before triangles
 * because each index is checked against the vertex count as it is read. Saving validates the mesh
 * before writing, since the writer indexes the arrays without checks of its own.
 */
#include "engine/render/mesh_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/core/input_file.h"

namespace gf::engine {
namespace {

// The words are views into the line, so they last only as long as the text behind it. A carriage
// return counts as a blank, so Windows line ends do not stick to the last word.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseFloat(std::string_view word, float& out) {
  // from_chars for float is in g++ 12's library.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be used up, so "1.5x" fails. from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

// For an unsigned type from_chars takes no minus sign and reports overflow, so "-1" and
// "4294967296" both fail.
bool ParseCount(std::string_view word, std::uint32_t& out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  RenderResult<Mesh> Run() {
    Mesh mesh;
    std::vector<std::string_view> w;
    if (!NextLine(w)) return Fail("empty file, expected the header \"gfmesh 1\"");
    if (w.size() != 2 || w[0] != "gfmesh") return Fail("expected the header \"gfmesh 1\"");
    if (w[1] != "1") return Fail("unsupported version " + std::string(w[1]) + ", this build reads version 1");

    bool hasUv = false, hasColor = false;
    std::uint32_t vertexCount = 0;
    // Name and attributes lines may come in either order or be left out. The vertices line ends
    // the loop, so the layout of a vertex is settled before the first one is read.
    for (;;) {
      if (!NextLine(w)) return Fail("ended before the \"vertices N\" line");
      if (w[0] == "name" && w.size() == 2) {
        mesh.name = std::string(w[1]);
      } else if (w[0] == "attributes") {
        for (std::size_t i = 1; i < w.size(); ++i) {
          if (w[i] == "uv")
            hasUv = true;
          else if (w[i] == "color")
            hasColor = true;
          else
            return Fail("unknown attribute \"" + std::string(w[i]) + "\", expected uv or color");
        }
      } else if (w[0] == "vertices") {
        if (w.size() != 2 || !ParseCount(w[1], vertexCount)) return Fail("expected \"vertices N\"");
        break;
      } else {
        return Fail("unexpected \"" + std::string(w[0]) + "\", expected name, attributes or vertices");
      }
    }

    // Position and normal take 6 numbers, uv adds 2 and colour 4. With both that makes 12, the
    // size of f below, so a new attribute must enlarge f too.
    const std::size_t numbers = 6 + (hasUv ? 2 : 0) + (hasColor ? 4 : 0);
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
      if (!NextLine(w))
        return Fail("ended after " + std::to_string(v) + " of " + std::to_string(vertexCount) + " vertices");
      if (w[0] != "v" || w.size() != numbers + 1)
        return Fail("expected \"v\" and " + std::to_string(numbers) + " numbers (position, normal" +
                    (hasUv ? ", uv" : "") + (hasColor ? ", colour" : "") + ")");
      float f[12];
      for (std::size_t i = 0; i < numbers; ++i)
        if (!ParseFloat(w[i + 1], f[i]))
          return Fail("\"" + std::string(w[i + 1]) + "\" is not a finite number");
      mesh.positions.emplace_back(f[0], f[1], f[2]);
      mesh.normals.emplace_back(f[3], f[4], f[5]);
      // Colours start at f[6] without uvs and at f[8] with them, whatever order the attributes
      // line used.
      std::size_t k = 6;
      if (hasUv) mesh.uvs.emplace_back(f[k], f[k + 1]), k += 2;
      if (hasColor) mesh.colors.emplace_back(f[k], f[k + 1], f[k + 2], f[k + 3]);
    }

    std::uint32_t triangleCount = 0;
    if (!NextLine(w)) return Fail("ended before the \"triangles N\" line");
    if (w[0] != "triangles" || w.size() != 2 || !ParseCount(w[1], triangleCount))
      return Fail("expected \"triangles N\"");
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
      if (!NextLine(w))
        return Fail("ended after " + std::to_string(t) + " of " + std::to_string(triangleCount) +
                    " triangles");
      if (w[0] != "f" || w.size() != 4) return Fail("expected \"f A B C\" (three vertex indices)");
      for (int i = 1; i <= 3; ++i) {
        std::uint32_t index = 0;
        if (!ParseCount(w[i], index)) return Fail("\"" + std::string(w[i]) + "\" is not a vertex index");
        if (index >= vertexCount)
          return Fail("vertex index " + std::to_string(index) + " is out of range (" +
                      std::to_string(vertexCount) + " vertices)");
        mesh.indices.push_back(index);
      }
    }
    if (NextLine(w)) return Fail("unexpected \"" + std::string(w[0]) + "\" after the last triangle");
    // Zero counts parse without error up to here, but a mesh that draws nothing is refused.
    if (vertexCount == 0 || triangleCount == 0) return Fail("has no triangles");
    mesh.RecomputeBounds();
    return RenderResult<Mesh>::Ok(std::move(mesh));
  }

 private:
  // Skips blank lines and # comments; false at the end of the text.
  bool NextLine(std::vector<std::string_view>& words) {
    while (pos_ < text_.size()) {
      std::size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      // On a last line without a newline this lands one past the end of the text, which the loop
      // condition also treats as finished.
      pos_ = end + 1;
      // Skipped lines are counted too, so the number in an error matches the one an editor shows.
      ++lineNumber_;
      // The comment is cut off before the split, so one may follow data: "f 0 1 2 # roof" still
      // gives four words.
      if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
      words = SplitWords(line);
      if (!words.empty()) return true;
    }
    return false;
  }

  RenderResult<Mesh> Fail(const std::string& what) const {
    return RenderResult<Mesh>::Fail("mesh: " + source_ + ":" + std::to_string(lineNumber_) + ": " + what);
  }

  std::string_view text_;
  // Held by reference, like the text view: both must outlive the parser, as they do within
  // ParseMeshText.
  const std::string& source_;
  std::size_t pos_ = 0;
  int lineNumber_ = 0;
};

}  // namespace

RenderResult<Mesh> ParseMeshText(std::string_view text, const std::string& sourceName) {
  return Parser(text, sourceName).Run();
}

RenderResult<Mesh> LoadMeshFile(const std::string& path) {
  std::string text, problem;
  if (!ReadInputFile(path, text, problem)) return RenderResult<Mesh>::Fail("mesh: " + path + ": " + problem);
  return ParseMeshText(text, path);
}

std::string WriteMeshText(const Mesh& mesh) {
  std::string out = "gfmesh 1\n";
  if (!mesh.name.empty()) out += "name " + mesh.name + "\n";
  // Expects a mesh that passes Validate: normals, and uvs or colours when present, are indexed by
  // position below.
  const bool hasUv = !mesh.uvs.empty(), hasColor = !mesh.colors.empty();
  if (hasUv || hasColor)
    out += std::string("attributes") + (hasUv ? " uv" : "") + (hasColor ? " color" : "") + "\n";
  out += "vertices " + std::to_string(mesh.positions.size()) + "\n";
  char buf[64];
  auto add = [&](float f) {
    // Nine significant digits are enough for a float to read back as the same value.
    std::snprintf(buf, sizeof buf, " %.9g", f);
    out += buf;
  };
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    out += "v";
    for (int k = 0; k < 3; ++k) add(mesh.positions[i][k]);
    for (int k = 0; k < 3; ++k) add(mesh.normals[i][k]);
    if (hasUv) add(mesh.uvs[i].x), add(mesh.uvs[i].y);
    if (hasColor)
      for (int k = 0; k < 4; ++k) add(mesh.colors[i][k]);
    out += "\n";
  }
  out += "triangles " + std::to_string(mesh.indices.size() / 3) + "\n";
  // Stops before one or two leftover indices, in step with the rounded-down triangle count above.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    out += "f " + std::to_string(mesh.indices[i]) + " " + std::to_string(mesh.indices[i + 1]) + " " +
           std::to_string(mesh.indices[i + 2]) + "\n";
  return out;
}

std::string SaveMeshFile(const Mesh& mesh, const std::string& path) {
  // Checked before the file is opened, because opening truncates it and a bad mesh would wipe what
  // was there.
  if (std::string problem = mesh.Validate(); !problem.empty()) return "mesh: " + path + ": mesh " + problem;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return "mesh: " + path + ": cannot write the file";
  file << WriteMeshText(mesh);
  // Stream writes are buffered and can fail late, so success is reported only after the flush.
  if (!file.flush()) return "mesh: " + path + ": write failed";
  return {};
}

}  // namespace gf::engine
