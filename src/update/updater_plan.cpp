#include "update/updater_plan.h"

#include <algorithm>
#include <system_error>

#include "build_settings.h"
#include "params/par_gen_file.h"
#include "shell/file_util.h"
#include "update/messages.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

bool bankFolderStyle(Variant v) { return v == 7 || v == 14 || v == 24; }

// The last lines a program printed, without carriage returns and trailing blank lines.
std::string lastLines(const std::string& text, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  lines.push_back(std::move(line));
  while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
    lines.pop_back();
  const std::size_t first = lines.size() > maxLines ? lines.size() - maxLines : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string fileList(const std::vector<UpdateFile>& files) {
  std::string out;
  for (const UpdateFile& f : files)
    out += "\n  " + pathText(f.path);
  return out;
}

} // namespace

std::string updateDeviceName(Variant v) {
  if (v == 1018) return build::kOemAModel;
  if (v == 2004) return build::kOemBModel;
  return hardwareCode(v);
}

std::string updaterProgramName(Variant v) {
  if (v == 1018) return build::kUpdaterOemA;
  if (v == 2004) return build::kUpdaterOemB;
  if (isDescriptorStyle(v)) return build::kUpdaterEthernet;
  return std::string(build::kUpdaterTcpPrefix) + variantInfo(v).model + build::kUpdaterTcpSuffix;
}

std::vector<std::string> allUpdaterProgramNames() {
  std::vector<std::string> names;
  for (const VariantInfo& info : allVariants()) {
    const std::string name = updaterProgramName(info.variant);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::vector<std::string> updaterArguments(const UpdateInputs& in) {
  if (isDescriptorStyle(in.variant) || !isValidVariant(in.variant)) return {};
  const UpdateBoxes& b = in.boxes;
  std::vector<std::string> args = {in.address.text(),
                                   "2007",
                                   b.firmware ? "FW" : "NO",
                                   b.readFirmware ? "FR" : "NO",
                                   b.configuration ? "PW" : "NO",
                                   b.readConfiguration ? "PR" : "NO"};
  args.push_back(pathText(pathIgnoringCase(
      in.masterFolder / ("sim" + std::string(variantInfo(in.variant).model) + ".sim"))));
  const fs::path bin = in.configFolder / "bin";
  // The folder form hands over every bank in it; the trailing separator says it is a folder.
  args.push_back(bankFolderStyle(in.variant) ? pathText(bin / "") : pathText(bin / "bank.bin"));
  return args;
}

int updateMapType(Variant v, const fs::path& configFolder) {
  if (v != 16 && v != 17 && v != 18 && v != 19 && v != 30 && v != 37 && v != 1018) return 0;
  if (v == 30 || v == 1018) return 1;
  const ParGenFile file = readParGenFile(configFolder / "ParGen.xml");
  if (!file.exists || !file.wellFormed) return 1;
  return static_cast<int>(file.integer("SNMP_MapType", 0));
}

std::vector<UpdateFile> updateFiles(const UpdateInputs& in) {
  std::vector<UpdateFile> files;
  auto add = [&](const fs::path& path, bool firmware) {
    for (const UpdateFile& f : files)
      if (f.path == path) return;
    files.push_back({path, firmware});
  };
  if (isDescriptorStyle(in.variant)) {
    const UpdateDescriptor d = buildDescriptor(in);
    for (const UpdateOperation& op : d.operations)
      add(op.file, op.firmware);
    for (const UpdateOperation& op : d.stm32Operations)
      add(op.file, op.firmware);
    return files;
  }
  if (!isValidVariant(in.variant)) return files;
  const std::vector<std::string> args = updaterArguments(in);
  if (in.boxes.firmware) add(args[6], true);
  if (in.boxes.configuration) {
    const fs::path bin = in.configFolder / "bin";
    if (bankFolderStyle(in.variant)) {
      add(bin / "bank1.bin", false);
      add(bin / "bank2.bin", false);
    } else {
      add(bin / "bank.bin", false);
    }
  }
  return files;
}

std::vector<UpdateFile> missingUpdateFiles(const std::vector<UpdateFile>& files) {
  std::vector<UpdateFile> missing;
  for (const UpdateFile& f : files) {
    std::error_code ec;
    if (!fs::is_regular_file(f.path, ec)) missing.push_back(f);
  }
  return missing;
}

std::string missingFirmwareQuestion(const std::vector<UpdateFile>& missing) {
  std::vector<UpdateFile> firmware;
  for (const UpdateFile& f : missing)
    if (f.firmware) firmware.push_back(f);
  if (firmware.empty()) return {};
  return std::string(firmware.size() == 1 ? "This firmware file is" : "These firmware files are") +
         " not in the MASTER folder:" + fileList(firmware) +
         "\n\nThe updater may fetch the firmware itself. Do you want to go on with the update?";
}

std::string missingFirmwareMessage(const std::vector<UpdateFile>& missing,
                                   const std::string& firmwareCaption) {
  std::vector<UpdateFile> firmware;
  for (const UpdateFile& f : missing)
    if (f.firmware) firmware.push_back(f);
  if (firmware.empty()) return {};
  const bool one = firmware.size() == 1;
  return std::string(one ? "The firmware image is" : "These firmware images are") +
         " not in the MASTER folder:" + fileList(firmware) + "\n\nCopy " +
         (one ? "the image to that path" : "the images to those paths") + ", or untick \"" +
         firmwareCaption + "\" to write the configuration only. The update was not started.";
}

std::string missingBanksMessage(const std::vector<UpdateFile>& missing) {
  std::vector<UpdateFile> banks;
  for (const UpdateFile& f : missing)
    if (!f.firmware) banks.push_back(f);
  if (banks.empty()) return {};
  return std::string(banks.size() == 1 ? "This bank file is" : "These bank files are") +
         " missing:" + fileList(banks) +
         "\n\nThe update was not started. Compile the configuration again with Update Device.";
}

UpdatePlan planUpdate(const UpdateInputs& in, const fs::path& homeFolder,
                      const std::vector<fs::path>& updaterFolders) {
  UpdatePlan plan;
  if (!isValidVariant(in.variant)) {
    plan.refusal = msg::productNotInFamily(in.variant);
    return plan;
  }
  const std::vector<UpdateFile> missing = missingUpdateFiles(updateFiles(in));
  plan.refusal = missingBanksMessage(missing);
  if (!plan.refusal.empty()) return plan;
  plan.firmwareQuestion = missingFirmwareQuestion(missing);
  for (const UpdateFile& f : missing)
    if (f.firmware) plan.missingFirmware.push_back(f);

  const std::string name = updaterProgramName(in.variant);
  std::string looked;
  for (const fs::path& folder : updaterFolders) {
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) {
      plan.program = folder / name;
      break;
    }
    looked += "\n  " + pathText(folder);
  }
  if (plan.program.empty()) {
    plan.refusal = msg::updaterNotInstalled(name, looked);
    return plan;
  }
  plan.workingDirectory = homeFolder;
  if (isDescriptorStyle(in.variant)) {
    plan.descriptorPath = homeFolder / kDescriptorFileName;
    plan.descriptorText = descriptorXml(buildDescriptor(in));
  } else {
    plan.arguments = updaterArguments(in);
  }
  return plan;
}

std::string updaterFailure(const std::string& program, const UpdaterOutcome& o) {
  if (!o.started)
    return "The updater " + program + " could not be started" +
           (o.startError.empty() ? std::string(".") : ": " + o.startError + ".") +
           "\nThe device was not updated.";
  if (!o.finished)
    return "The updater " + program + " is still running after " + std::to_string(o.waitedSeconds) +
           " s. It goes on by itself; check its window before you use the device.";
  if (o.exitCode == 0) return {};
  std::string text = o.exitCode < 0 ? "The updater " + program + " stopped abnormally."
                                    : "The updater " + program + " ended with error code " +
                                          std::to_string(o.exitCode) + ".";
  const std::string said = lastLines(o.output, 8);
  if (!said.empty()) text += "\n\n" + said;
  text += "\n\nThe device may not have been updated completely.";
  return text;
}

std::string updaterSuccess(const std::string& program, const UpdaterOutcome& o) {
  std::string text = "The updater " + program + " finished.";
  const std::string said = lastLines(o.output, 40);
  if (!said.empty()) text += "\n\n" + said;
  return text;
}

} // namespace tess
