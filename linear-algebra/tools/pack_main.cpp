// la-pack-documents OUTDIR MODEL_FILE [CAPABILITY_FILE...]
// Writes OUTDIR/builtin_documents.cpp and the three documents as JSON files beside it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pack_documents.hpp"

namespace {

// Loads the whole file into `text`, or returns false with `text` untouched when it cannot be
// opened. Binary mode keeps line ends as stored, so the comparison in write_file_if_changed is
// byte for byte.
bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  text = buf.str();
  return true;
}

// Rewrites a file only when its contents change, so an unchanged document does not
// recompile the library.
bool write_file_if_changed(const std::string& path, const std::string& text) {
  std::string old;
  // A file that does not exist yet fails the read and falls through to be written.
  if (read_file(path, old) && old == text) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] counts too, so 3 means OUTDIR and MODEL_FILE with no capability files.
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR MODEL_FILE [CAPABILITY_FILE...]\n", argv[0]);
    return 2;
  }
  std::string outdir = argv[1];
  std::vector<la::PackSource> sources;
  for (int i = 2; i < argc; ++i) {
    la::PackSource src{argv[i], {}};
    if (!read_file(src.name, src.text)) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      return 1;
    }
    sources.push_back(std::move(src));
  }
  // The argument check guarantees at least one source, so front() is valid and subspan(1) is at
  // worst empty. The model-wide file must therefore come first on the command line.
  auto packed = la::pack_documents(sources.front(), std::span(sources).subspan(1));
  if (auto* err = std::get_if<std::string>(&packed)) {
    std::fprintf(stderr, "built-in data: %s\n", err->c_str());
    return 1;
  }
  const auto& docs = std::get<la::PackedDocuments>(packed);
  // && stops at the first failed write, leaving the later files as they were.
  bool ok = write_file_if_changed(outdir + "/builtin_documents.cpp", la::embed_documents_source(docs)) &&
            write_file_if_changed(outdir + "/model.json", docs.model) &&
            write_file_if_changed(outdir + "/index.json", docs.index) &&
            write_file_if_changed(outdir + "/catalog.json", docs.catalog);
  if (!ok) {
    std::fprintf(stderr, "%s: cannot be written\n", outdir.c_str());
    return 1;
  }
  return 0;
}
