#pragma once
// What the commands of lxpack share: errors, reading and writing packs, and the
// checks made before a text is written.

#include "engine/uEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace lxpack {

/// A command line lxpack does not understand (exit status 2).
struct TUsageError {
    std::string text;
};

/// A command that could not be carried out (exit status 1); nothing was written.
struct TFailure {
    std::string text;
};

std::unique_ptr<lx::TXMLTreeItem> Load(const std::string& file, char sep);
void Save(lx::TXMLTreeItem& pack, const std::string& file);
/// The item at `path`, created with the folders above it when missing.
lx::TXMLTreeItem* AddPath(lx::TXMLTreeItem& pack, const std::string& file, const std::string& path);
/// Refuses, naming each variable, texts the encoding would change, unless forced.
void RefuseLosses(const std::string& file, lx::TPackEncoding e,
                  const std::vector<const lx::TXMLTreeItem*>& items, bool force);

// Commands in their own files: a = the command line from the command's name on.
int CmdConsistency(const std::vector<std::string>& a, char sep);
int CmdExport(const std::vector<std::string>& a);
int CmdImport(const std::vector<std::string>& a, bool force);
int CmdSync(const std::vector<std::string>& a, char sep, bool force);
int CmdPseudo(const std::vector<std::string>& a, char sep);

} // namespace lxpack
