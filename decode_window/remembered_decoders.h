#pragma once
// The Decode window's list of decoders, remembered between runs of the program in the
// application's settings file ($XDG_CONFIG_HOME/korvex/korvex.conf; the file of earlier
// versions, under "Unknown Organization", is read while this one does not exist, and never
// written): each entry's stack text, whether it is drawn and the rows it draws.
//
// Read in bounded time whatever the file holds: a file larger than kMaxSettingsBytes is not
// read at all, at most kMaxRememberedDecoders entries are, and a stack text longer than
// kMaxStackText characters is not parsed. An entry that does not read against the library's
// decoders (a decoder gone, a value out of range, a text that is not UTF-8) is kept as the file
// held it, with the reason, and written back as it was while the user keeps it; so are the
// entries past the last one read.
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

#include "decode/decoder_entry.h"

namespace kvx::decode {

inline constexpr int kMaxRememberedDecoders = 64;
inline constexpr qsizetype kMaxStackText = 4096;
inline constexpr qint64 kMaxSettingsBytes = 256 * 1024;

// An entry as the file holds it: its keys (Stack, Shown, Rows, UpperRows) and their values.
using RememberedKeys = QVariantMap;

// A line of the list that is no decoder to run: an entry that does not read, or the entries
// past the last one read, or the file itself when it is too large to read.
struct UnrestoredEntry {
  QString Text;    // what the entry says (its stack text), or what the line stands for
  QString Reason;  // why it is not restored
  RememberedKeys Kept;
  int Beyond = 0;  // this many entries past the last one read, kept as the file holds them
  friend bool operator==(const UnrestoredEntry&, const UnrestoredEntry&) = default;
};

struct RememberedList {
  std::vector<RememberedKeys> Entries;  // read, each to be restored against the decoders
  std::vector<UnrestoredEntry> Unrestored;
  QString Source;  // the file read; empty when there is none
  bool Empty() const { return Entries.empty() && Unrestored.empty(); }
};

// The list as the settings file holds it, its entries not yet read against the decoders.
RememberedList ReadRememberedDecoders();

// The entries read against the decoders the library has (`find` gives a decoder's description
// by id): those that restore, and those that do not, with why.
struct RestoredList {
  std::vector<DecoderEntry> Decoders;
  std::vector<UnrestoredEntry> Unrestored;
};
RestoredList RestoreDecoders(const std::vector<RememberedKeys>& entries,
                             const std::function<const DecoderInfo*(const std::string&)>& find);

// Writes the list: the decoders, then each line not restored as the file held it (the entries
// past the last read copied from `source`, the file they were read from). Writes nothing to a
// file too large to be read.
void RememberDecoders(const std::vector<DecoderEntry>& decoders,
                      const std::vector<UnrestoredEntry>& unrestored = {},
                      const QString& source = {});

// The settings files: the one written, and the one earlier versions kept.
struct SettingsFiles {
  QString Current;
  QString Earlier;
};
SettingsFiles KorvexSettingsFiles();

}  // namespace kvx::decode
