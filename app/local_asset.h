#pragma once
// The local asset hook: the bytes of a file a script's local fetch names, looked up only inside
// resource folders and the launched project's folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The bytes of `name` inside `folder`: a relative path without "..", that stays inside the
// folder after symbolic links are followed; nothing otherwise or when it cannot be read.
std::optional<std::vector<uint8_t>> readInsideFolder(const std::filesystem::path& folder, const std::string& name);

// First hit wins: the launched project's folder (empty: none), then the runtime's resource
// lookup and the application's resource folder.
std::optional<std::vector<uint8_t>> loadLocalAsset(const std::string& name, const std::filesystem::path& resourceFolder,
                                                   const std::filesystem::path& projectFolder);

// The launched project's own script: its bytes when `name` is the file name of the launch
// argument naming a local script file, read from the file the argument names, through symbolic
// links wherever they lead (the user named it); nothing otherwise. The launcher asks for the
// project by that name, so a project named like one of the application's own files
// ("launcher.js", "bundle.js") is still the user's file.
std::optional<std::vector<uint8_t>> readLaunchedProject(const std::string& name, const std::string& launchArgument,
                                                        const std::filesystem::path& resourceFolder);

// The folder of a launch argument that names a local script file; empty for URLs and for "".
std::filesystem::path projectFolderOf(const std::string& launchArgument, const std::filesystem::path& resourceFolder);
