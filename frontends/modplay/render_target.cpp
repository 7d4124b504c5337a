/*
 * Works out which file each module renders to. The constructor settles whether the name is a
 * pattern, and NameFor, Clash and Close all follow that choice.
 */
#include "frontends/modplay/render_target.h"

#include <filesystem>
#include <map>

namespace modplay {

namespace {

constexpr const char* kModuleName = "%n";

}  // namespace

RenderTarget::RenderTarget(const std::string& name) : name_(name) {
  // out/ becomes out/%n.wav, and so a pattern.
  if (!name_.empty() && name_.back() == '/') name_ += std::string(kModuleName) + ".wav";
  pattern_ = name_.find(kModuleName) != std::string::npos;
}

std::string RenderTarget::NameFor(const std::string& module) const {
  if (!pattern_) return name_;
  std::string stem = std::filesystem::path(module).stem().string(), name = name_;
  // The search goes on after the inserted stem, so a %n in the module's own name is not replaced
  // again, which could go on forever.
  for (size_t at = 0; (at = name.find(kModuleName, at)) != std::string::npos; at += stem.size())
    name.replace(at, 2, stem);
  return name;
}

std::string RenderTarget::Clash(const std::vector<std::string>& modules) const {
  if (!pattern_) return {};
  std::map<std::string, std::string> first;
  for (const std::string& module : modules) {
    std::string name = NameFor(module);
    // Names are compared in normal form, so out/./a.wav and out/a.wav clash. With %n.wav, a/x.mod
    // and b/x.mod do as well.
    auto [at, added] = first.emplace(std::filesystem::path(name).lexically_normal().string(), module);
    if (!added)
      return at->second == module ? module + " is named twice, and would render to " + name + " twice"
                                  : at->second + " and " + module + " would both render to " + name;
  }
  return {};
}

std::string RenderTarget::Close() {
  if (pattern_) return {};
  if (!rendered_) {
    shared_.Discard();
    return {};
  }
  return shared_.Close();
}

}  // namespace modplay
