/*
 * Writes and reads the unsaved-work journal. Append opens the file in append mode, and TWriter
 * serializes each record into little-endian, length-prefixed fields. Each record is framed with
 * its byte length and CRC-32 and written with one call after a header line naming the working
 * folder. Read checks the header, then decodes frames with TReader until one is short, oversized,
 * has a wrong checksum or fails to decode. Compact and Extract read the file back, use Split to
 * divide records by pack, and write the kept ones atomically. Append then reopens the new file on
 * its next call.
 */
#include "uJournal.h"

#include "platform/Files.h"
#include "uVars.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::editor {

namespace {

constexpr const char* kMagic = "GLOTRIX-JOURNAL 1\n";
// A record larger than this is taken for damage (no variable is that large).
constexpr std::uint32_t kMaxRecord = 1u << 30;

// Table-driven CRC-32, with the table built once on first use. Both the framing in Encode and the
// check in Read go through this function.
std::uint32_t Crc32(const char* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class TWriter {
public:
    // Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void Str(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        Out += s;
    }
    // Writes each UTF-16 unit as two bytes, low byte first. The length prefix counts units, not
    // bytes.
    void WStr(const std::u16string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        for (char16_t c : s) {
            Out.push_back(static_cast<char>(c & 0xFF));
            Out.push_back(static_cast<char>(c >> 8));
        }
    }
    // Depth-first: name, text, child count, then each child's subtree in order. TReader::Node
    // reads them back in the same order.
    void Node(const TNodeData& n) {
        Str(n.Name);
        WStr(n.Text);
        U32(static_cast<std::uint32_t>(n.Children.size()));
        for (const TNodeData& c : n.Children)
            Node(c);
    }
    std::string Out;
};

class TReader {
public:
    TReader(const char* data, std::size_t size) : FData(data), FSize(size) {}
    bool U32(std::uint32_t& v) {
        if (FSize - FAt < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(FData[FAt + i])) << (8 * i);
        FAt += 4;
        return true;
    }
    bool Str(std::string& s) {
        std::uint32_t n;
        if (!U32(n) || FSize - FAt < n)
            return false;
        s.assign(FData + FAt, n);
        FAt += n;
        return true;
    }
    bool WStr(std::u16string& s) {
        std::uint32_t n;
        // Dividing the remaining bytes by 2, instead of doubling n, avoids overflow when a damaged
        // length is near 2^32.
        if (!U32(n) || (FSize - FAt) / 2 < n)
            return false;
        s.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
            s[i] = static_cast<char16_t>(static_cast<unsigned char>(FData[FAt + 2 * i]) |
                                         static_cast<unsigned char>(FData[FAt + 2 * i + 1]) << 8);
        FAt += 2 * std::size_t(n);
        return true;
    }
    bool Node(TNodeData& n, int depth = 0) {
        std::uint32_t count;
        // The depth cap bounds recursion on damaged data. The count check stops a damaged count
        // from making resize allocate far more children than the remaining bytes could hold.
        if (depth > 10000 || !Str(n.Name) || !WStr(n.Text) || !U32(count) ||
            count > FSize - FAt) // every child takes bytes
            return false;
        n.Children.resize(count);
        for (TNodeData& c : n.Children)
            if (!Node(c, depth + 1))
                return false;
        return true;
    }
    bool AtEnd() const { return FAt == FSize; }

private:
    const char* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
};

bool Decode(const char* data, std::size_t size, TJournalRecord& r) {
    TReader in(data, size);
    std::uint32_t kind;
    if (!in.U32(kind))
        return false;
    if (kind == TJournalRecord::Text) {
        r.Kind = TJournalRecord::Text;
        // AtEnd makes leftover bytes after the last field a failure, so a payload must match its
        // kind exactly.
        return in.Str(r.Pack) && in.Str(r.Path) && in.WStr(r.Value) && in.AtEnd();
    }
    if (kind != TJournalRecord::Places)
        return false;
    r.Kind = TJournalRecord::Places;
    std::uint32_t count;
    if (!in.U32(count) || count > size)
        return false;
    r.States.resize(count);
    for (TPlaceState& s : r.States) {
        std::uint32_t exists, index;
        if (!in.Str(s.Pack) || !in.Str(s.Top) || !in.U32(exists) || !in.U32(index) ||
            !in.Node(s.Node))
            return false;
        s.Exists = exists != 0;
        s.Index = static_cast<int>(index);
    }
    return in.AtEnd();
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the
        // loop cannot spin forever.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Header(const std::string& workDir) {
    std::string folder = workDir;
    // Read takes the working folder as everything up to the first newline after the magic word.
    // Newlines inside the folder are therefore replaced with spaces.
    std::replace(folder.begin(), folder.end(), '\n', ' ');
    return std::string(kMagic) + folder + "\n";
}

} // namespace

std::string JournalFileName() {
    return GetAppDir() + "cash.journal";
}

TJournal::~TJournal() {
    Close();
}

void TJournal::Close() {
    if (FFile >= 0)
        ::close(FFile);
    FFile = -1;
}

std::string TJournal::Encode(const TJournalRecord& record) {
    TWriter w;
    w.U32(record.Kind);
    if (record.Kind == TJournalRecord::Text) {
        w.Str(record.Pack);
        w.Str(record.Path);
        w.WStr(record.Value);
    } else {
        w.U32(static_cast<std::uint32_t>(record.States.size()));
        for (const TPlaceState& s : record.States) {
            w.Str(s.Pack);
            w.Str(s.Top);
            w.U32(s.Exists ? 1 : 0);
            w.U32(static_cast<std::uint32_t>(s.Index));
            w.Node(s.Node);
        }
    }
    TWriter framed;
    framed.U32(static_cast<std::uint32_t>(w.Out.size()));
    framed.U32(Crc32(w.Out.data(), w.Out.size()));
    return framed.Out + w.Out;
}

bool TJournal::Append(const TJournalRecord& record) {
    const std::string file = JournalFileName();
    if (FFile < 0) {
        FFile = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (FFile >= 0) {
            struct stat st {};
            // A zero-size file is new and gets the header first. If that write fails, truncating
            // back to empty makes the size check below fail, so no record is ever written without
            // a header.
            if (::fstat(FFile, &st) == 0 && st.st_size == 0 && !WriteAll(FFile, Header(FWorkDir)))
                (void)::ftruncate(FFile, 0);
        }
    }
    struct stat st {};
    // The size taken here is the end of the last whole record, which is where a failed write is
    // cut back to.
    if (FFile < 0 || ::fstat(FFile, &st) != 0 || st.st_size == 0) {
        FFailed = true;
        return false;
    }
    // One write per record; a failed one is cut off again, so the file
    // always ends with a whole record.
    if (!WriteAll(FFile, Encode(record))) {
        (void)::ftruncate(FFile, st.st_size);
        FFailed = true;
        return false;
    }
    FFailed = false;
    return true;
}

void TJournal::Remove() {
    Close();
    ::unlink(JournalFileName().c_str());
    FFailed = false;
}

namespace {

// Splits records into those of packs `keep` says yes to and the others.
void Split(std::vector<TJournalRecord>& records,
           const std::function<bool(const std::string&)>& keep,
           std::vector<TJournalRecord>& others) {
    std::vector<TJournalRecord> kept;
    for (TJournalRecord& r : records) {
        if (r.Kind == TJournalRecord::Text) {
            (keep(r.Pack) ? kept : others).push_back(std::move(r));
            continue;
        }
        // A place record with states on both sides is divided in two: kept states stay in r, the
        // rest go into a copy of r. An empty side is dropped. Example: states of packs A, B, A
        // with keep(A) give a kept record [A, A] and another record [B].
        TJournalRecord out = r;
        out.States.clear();
        std::vector<TPlaceState> in;
        for (TPlaceState& st : r.States)
            (keep(st.Pack) ? in : out.States).push_back(std::move(st));
        r.States = std::move(in);
        if (!r.States.empty())
            kept.push_back(std::move(r));
        if (!out.States.empty())
            others.push_back(std::move(out));
    }
    records = std::move(kept);
}

} // namespace

std::vector<TJournalRecord> TJournal::Extract(const std::string& pack) {
    std::vector<TJournalRecord> taken;
    std::vector<std::string> rest;
    std::string workDir;
    std::vector<TJournalRecord> records = Read(JournalFileName(), workDir);
    if (records.empty())
        return taken;
    Split(
        records, [&pack](const std::string& p) { return p != pack; }, taken);
    for (const std::string& p : PacksOf(records))
        rest.push_back(p);
    // Compact re-reads the file and keeps the packs still mentioned. With none left, it removes
    // the file.
    Compact(rest);
    return taken;
}

void TJournal::Compact(const std::vector<std::string>& keepPacks) {
    if (keepPacks.empty()) {
        Remove();
        return;
    }
    std::string workDir;
    std::vector<TJournalRecord> records = Read(JournalFileName(), workDir), dropped;
    Split(
        records,
        [&](const std::string& pack) {
            return std::find(keepPacks.begin(), keepPacks.end(), pack) != keepPacks.end();
        },
        dropped);
    // The header uses FWorkDir; the working folder read from the old file is not written back.
    std::string bytes = Header(FWorkDir);
    for (const TJournalRecord& r : records)
        bytes += Encode(r);
    // The file is replaced on disk, so the descriptor on the old file is closed. The next Append
    // opens the new file.
    Close();
    try {
        platform::WriteFileAtomic(JournalFileName(), bytes);
    } catch (const std::exception&) {
        // The old journal stays: it still replays to the same packs.
    }
}

std::vector<TJournalRecord> TJournal::Read(const std::string& fileName, std::string& workDir) {
    std::vector<TJournalRecord> records;
    workDir.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return records;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t magic = std::strlen(kMagic);
    if (bytes.compare(0, magic, kMagic) != 0)
        return records;
    const std::size_t eol = bytes.find('\n', magic);
    if (eol == std::string::npos)
        return records;
    workDir = bytes.substr(magic, eol - magic);
    std::size_t at = eol + 1;
    // Each frame is 8 bytes of size and CRC, followed by the payload. For example, a 20-byte
    // payload advances at by 28.
    while (bytes.size() - at >= 8) {
        TReader head(bytes.data() + at, 8);
        std::uint32_t size = 0, crc = 0;
        head.U32(size);
        head.U32(crc);
        // The subtractions cannot wrap because at never passes bytes.size(). A record over
        // kMaxRecord, or one running past the end, stops the reading.
        if (size > kMaxRecord || bytes.size() - at - 8 < size)
            break;
        const char* payload = bytes.data() + at + 8;
        TJournalRecord r;
        if (Crc32(payload, size) != crc || !Decode(payload, size, r))
            break;
        records.push_back(std::move(r));
        at += 8 + std::size_t(size);
    }
    return records;
}

std::vector<std::string> TJournal::PacksOf(const std::vector<TJournalRecord>& records) {
    std::vector<std::string> packs;
    auto add = [&packs](const std::string& p) {
        // The linear duplicate check keeps each pack once, in order of first appearance.
        if (std::find(packs.begin(), packs.end(), p) == packs.end())
            packs.push_back(p);
    };
    for (const TJournalRecord& r : records) {
        if (r.Kind == TJournalRecord::Text)
            add(r.Pack);
        for (const TPlaceState& s : r.States)
            add(s.Pack);
    }
    return packs;
}

} // namespace lx::editor
