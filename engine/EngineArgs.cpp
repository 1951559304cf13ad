#include "EngineArgs.h"

#include "ScriptText.h"

namespace engine {
namespace {

std::wstring Unquoted(std::wstring v) {
  if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"') v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

EngineArgs ParseEngineArgs(const std::vector<std::wstring>& args) {
  EngineArgs a;
  for (const auto& arg : args) {
    if (StartsWithNoCase(arg, L"/TH_ID="))
      a.token = arg.substr(7);
    else if (StartsWithNoCase(arg, L"/DIR="))
      a.dir = Unquoted(arg.substr(5));
    else if (StartsWithNoCase(arg, L"/OriginExe="))
      a.originExe = Unquoted(arg.substr(11));
    else if (SameNoCase(arg, L"/hide") || SameNoCase(arg, L"/quiet"))
      a.hide = true;
    else if (SameNoCase(arg, L"/AutoUpdateProg"))
      a.update = true;
    else if (SameNoCase(arg, L"/uninstall"))
      a.uninstall = true;
    else if (SameNoCase(arg, L"/RemoveSettings"))
      a.removeSettings = true;
    else if (SameNoCase(arg, L"/recover"))
      a.recover = true;
  }
  return a;
}

}  // namespace engine
