// Small content for the graphics tests: a scratch folder, text files, PNG
// pictures, box models, and a recorder for message boxes.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>
#include <unistd.h>

#include "Platform/messagebox.h"
#include "Platform/types.h"

namespace fixture {

// A fresh folder under the system's temporary folder, removed at the end. The
// process id keeps tests that run side by side out of each other's way.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string &name)
      : root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  ~ScratchDir() { std::filesystem::remove_all(root); }
  std::string Path(const std::string &relative) const { return (root / relative).string(); }
  void Write(const std::string &relative, const std::string &text) const {
    std::filesystem::path p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A picture from ARGB texels, top row first.
  void WritePng(const std::string &relative, u32 w, u32 h, const std::vector<u32> &argb) const {
    std::vector<u8> rgba;
    for (u32 c : argb) rgba.insert(rgba.end(), {u8(c >> 16), u8(c >> 8), u8(c), u8(c >> 24)});
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = w;
    png.height = h;
    png.format = PNG_FORMAT_RGBA;
    std::filesystem::path p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    png_image_write_to_file(&png, p.c_str(), 0, rgba.data(), 0, nullptr);
  }

  std::filesystem::path root;
};

// A closed box, w wide (x), h high (y from 0), d deep (z), centred on x and z,
// one material with an optional texture, and a second, plain material on its
// top face so the model has two subsets.
inline std::string BoxModel(f32 w, f32 h, f32 d, const std::string &texture = "") {
  const f32 x = w / 2, z = d / 2;
  char buf[2048];
  std::snprintf(buf, sizeof(buf),
                "xof 0303txt 0032\n"
                "Mesh {\n 8;\n"
                " %g;0;%g;, %g;%g;%g;, %g;%g;%g;, %g;0;%g;,\n"
                " %g;0;%g;, %g;%g;%g;, %g;%g;%g;, %g;0;%g;;\n"
                " 6;\n"
                " 4;0,1,2,3;, 4;3,2,6,7;, 4;7,6,5,4;, 4;4,5,1,0;, 4;1,5,6,2;, 4;4,0,3,7;;\n",
                -x, -z, -x, h, -z, x, h, -z, x, -z,  // front (z = -d/2): 0..3
                -x, z, -x, h, z, x, h, z, x, z);     // back: 4..7
  std::string text = buf;
  std::string tex = texture.empty() ? "" : " TextureFilename { \"" + texture + "\"; }";
  text += " MeshMaterialList { 2; 6; 0, 0, 0, 0, 1, 0;;\n"
          "  Material { 0.8;0.8;0.8;1.0;; 10.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;;" + tex + " }\n"
          "  Material { 0.2;0.6;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
          " }\n}\n";
  return text;
}

// Records every message box and answers OK; the default handler returns on destruction.
class BoxRecorder {
 public:
  BoxRecorder() {
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.push_back(std::string(caption) + ": " + text);
      return MessageBoxAnswer::Ok;
    });
  }
  ~BoxRecorder() { SetMessageBoxHandler(nullptr); }
  bool Saw(const std::string &captionAndText) const {
    for (const std::string &b : boxes)
      if (b == captionAndText) return true;
    return false;
  }
  std::vector<std::string> boxes;
};

// A scratch folder with a Data folder that is the working folder while the
// test runs, so readers find "Data\\..." exactly as the game does, and the
// boxes shown meanwhile. Write with an empty text removes the file.
class DataFolder {
 public:
  explicit DataFolder(const std::string &name) : previous(std::filesystem::current_path()), dir(name) {
    std::filesystem::create_directories(dir.root / "Data");
    std::filesystem::current_path(dir.root);
  }
  ~DataFolder() { std::filesystem::current_path(previous); }
  void Write(const std::string &name, const std::string &text) const {
    if (text.empty()) {
      std::filesystem::remove(dir.root / "Data" / name);
      return;
    }
    dir.Write("Data/" + name, text);
  }
  const std::vector<std::string> &Boxes() const { return recorder.boxes; }

 private:
  std::filesystem::path previous;
  ScratchDir dir;
  BoxRecorder recorder;
};

}  // namespace fixture
