// The ".tdt" template of TGenData: items back to back through the shared typed file fields. One
// list of items per block serves both directions, so reader and writer cannot drift apart.
#include "GenData.h"

#include "Glob.h"
#include "TemplateBytes.h"
#include "TemplatePassword.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The category is defined beside the value rules; it is declared here so the template byte counts
// log under the same name.
Q_DECLARE_LOGGING_CATEGORY(lcTestData)

namespace {

// Items are at least their 4-byte length or value: a block of 29 items takes 116 bytes or more.
constexpr std::int64_t kMinColumnBlockBytes = 29 * 4;
// The protected password has no fixed field in this file; only the 63 characters bound it.
constexpr std::size_t kPasswordItemWidth = 1024;

// Adds up the bytes of the items; after the first failure nothing more is read or written.
class ItemCount {
 public:
  // -1 once any item has failed; otherwise the bytes of every item so far.
  int result() const { return ok_ ? total_ : -1; }

 protected:
  explicit ItemCount(int fd) : fd_(fd) {}
  // The typed file fields return a negative count on failure, which marks the whole exchange
  // failed and stops the total growing.
  void step(int bytes) {
    if (bytes < 0) ok_ = false;
    else total_ += bytes;
  }
  int fd_;
  bool ok_ = true;

 private:
  int total_ = 0;
};

class ItemWriter : public ItemCount {
 public:
  explicit ItemWriter(int fd) : ItemCount(fd) {}
  void text(const std::string& value) { step(FileWriteString(fd_, value)); }
  void flag(const bool& value) { step(FileWriteBool(fd_, value)); }
  void number(const std::int32_t& value) { step(FileWriteInt(fd_, value)); }
  // The byte is stored as a full 32-bit number, so every item takes at least 4 bytes, which
  // kMinColumnBlockBytes counts on.
  void byteNumber(const std::uint8_t& value) { step(FileWriteInt(fd_, value)); }
};

class ItemReader : public ItemCount {
 public:
  explicit ItemReader(int fd) : ItemCount(fd) {}
  // Each read is skipped once one has failed, so a short file never fills later members from the
  // wrong offsets.
  void text(std::string& value) {
    if (ok_) step(FileReadString(fd_, value));
  }
  void flag(bool& value) {
    if (ok_) step(FileReadBool(fd_, value));
  }
  void number(std::int32_t& value) {
    if (ok_) step(FileReadInt(fd_, value));
  }
  void byteNumber(std::uint8_t& value) {
    // Only the low 8 bits of the stored number are kept (a stored 259 gives 3); after a failed or
    // skipped read the byte becomes 0.
    std::int32_t stored = 0;
    number(stored);
    value = std::uint8_t(stored);
  }
};

// The order of these 29 items is the block's layout in the file, so moving or inserting one makes
// older templates read into the wrong members; category and paramNumber are not stored.
template <class Io, class Field>
int ExchangeColumn(Io&& io, Field& f) {
  io.flag(f.allowDecimals);
  io.flag(f.bitOn);
  io.text(f.cacheSize);
  io.text(f.groupPercent);
  io.text(f.name);
  io.number(f.dataType);
  io.text(f.typeName);
  io.text(f.increment);
  io.text(f.sourceField);
  io.text(f.fileName);
  io.flag(f.sequentialRead);
  io.flag(f.withTime);
  io.flag(f.ignored);
  io.flag(f.autoNumber);
  io.flag(f.isForeignKey);
  io.flag(f.isPrimaryKey);
  io.text(f.rangeFrom);
  io.flag(f.maxLength);
  io.text(f.recordsPerDay);
  io.text(f.padding);
  io.number(f.nullPercent);
  io.flag(f.numericKey);
  io.byteNumber(f.kind);
  io.text(f.sequenceStart);
  io.text(f.format);
  io.text(f.sourceTable);
  io.text(f.sourceOwner);
  io.text(f.tokenNumber);
  io.text(f.rangeTo);
  return io.result();
}

// Eight items; the run's table (owner and name apart) is not stored, only tableName.
template <class Io, class Options>
int ExchangeOptions(Io&& io, Options& o) {
  io.flag(o.autoCommit);
  io.flag(o.autoRollback);
  io.text(o.interimRows);
  io.text(o.interimQuery);
  io.flag(o.runInterimQuery);
  io.text(o.tableName);
  io.text(o.rowCount);
  io.flag(o.useTransaction);
  return io.result();
}

// The file size minus the current offset; 0 when the offset or size cannot be had, so any positive
// column count then fails the check in ReadContent.
std::int64_t BytesLeft(int fd) {
  struct stat info {};
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (::fstat(fd, &info) != 0 || position < 0) return 0;
  return std::int64_t(info.st_size) - position;
}

// Closes the file on every path.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

// What a template holds before it replaces the engine's settings.
struct TemplateContent {
  std::string dsn, uid, pwd;
  std::int32_t count = 0;
  TDGOptions options;
  std::vector<TTDFieldInfo> columns;
};

// Reads everything after the magic: login, protected password, column count, options, then the
// column blocks; -1 on any failure.
int ReadContent(int fd, bool withColumns, TemplateContent& content) {
  ItemReader head(fd);
  std::string storedPassword;
  head.text(content.dsn);
  head.text(content.uid);
  head.text(storedPassword);
  head.number(content.count);
  int total = head.result();
  // Options are skipped once the header has failed, so the header's -1 carries through.
  const int options = total < 0 ? -1 : ExchangeOptions(ItemReader(fd), content.options);
  // The count is bounded by the bytes left before anything is allocated: with 1000 bytes left,
  // 1000 / 116 allows at most 8 columns, and a count of 9 is refused. A negative count is refused
  // even without columns.
  if (options < 0 || content.count < 0 ||
      (withColumns && content.count > BytesLeft(fd) / kMinColumnBlockBytes))
    return -1;
  total += options;
  // The password is unprotected only after the header and options have been read whole.
  content.pwd = ReadTemplatePassword(storedPassword);
  if (!withColumns) return total;
  content.columns.resize(std::size_t(content.count));
  for (TTDFieldInfo& column : content.columns) {
    const int bytes = ExchangeColumn(ItemReader(fd), column);
    if (bytes < 0) return -1;
    total += bytes;
  }
  return total;
}

// The stored members of `from` over `to`; what the wizard derived stays.
void CopyStoredMembers(const TTDFieldInfo& from, TTDFieldInfo& to) {
  const std::uint8_t category = to.category;
  const int paramNumber = to.paramNumber;
  to = from;
  to.category = category;
  to.paramNumber = paramNumber;
}

}  // namespace

// Writer and reader pass through the same item list, so a new item added there changes both
// directions.
int TTDFieldInfo::writeToFile(int fd) const { return ExchangeColumn(ItemWriter(fd), *this); }
int TTDFieldInfo::readFromFile(int fd) { return ExchangeColumn(ItemReader(fd), *this); }
int TDGOptions::writeToFile(int fd) const { return ExchangeOptions(ItemWriter(fd), *this); }
int TDGOptions::readFromFile(int fd) { return ExchangeOptions(ItemReader(fd), *this); }

// Returns the bytes written including the magic, or 0 after an information box when the password
// cannot be protected, the path is blank or the file cannot be replaced.
int TGenData::writeToFile(const std::string& path) {
  std::string storedPassword;
  int total = -1;
  const bool written =
      ProtectTemplatePassword(PWD, kPasswordItemWidth, storedPassword) && !TrimText(path).empty() &&
      ReplaceFileWith(path, [&](int fd) {
        ItemWriter head(fd);
        head.text(kMagic);
        head.text(DSN);
        head.text(UID);
        head.text(storedPassword);
        // The count written matches the blocks the loop below writes: none when there is no column
        // list.
        head.number(std::int32_t(FieldInfoList ? FieldInfoList->size() : 0));
        total = head.result();
        // An engine without options writes the default options.
        const TDGOptions options = Options ? *Options : TDGOptions{};
        const int optionBytes = total < 0 ? -1 : options.writeToFile(fd);
        total = optionBytes < 0 ? -1 : total + optionBytes;
        for (std::size_t i = 0; total >= 0 && FieldInfoList && i < FieldInfoList->size(); ++i) {
          const int bytes = (*FieldInfoList)[i].writeToFile(fd);
          total = bytes < 0 ? -1 : total + bytes;
        }
        return total >= 0;
      });
  if (!written) {
    ShowInfoMsg("Could not create file: " + path);
    return 0;
  }
  qCDebug(lcTestData, "Bytes written to file: %d", total);
  return total;
}

// Returns the bytes read including the magic, or 0 after a box; the settings change only after the
// whole template has been read.
int TGenData::readFromFile(const std::string& path, bool withColumns) {
  if (TrimText(path).empty() || !QFileInfo::exists(QString::fromStdString(path))) {
    ShowErrorMsg("File " + path + " does not exist.");
    return 0;
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    ShowInfoMsg("Unable to open file " + path);
    return 0;
  }
  FileCloser closer{fd};
  std::string magic;
  const int magicBytes = FileReadString(fd, magic);
  if (magicBytes < 0 || magic != kMagic) {
    ShowErrorMsg("Invalid template file. This file does not appear to be a valid Sabrel template file.");
    return 0;
  }
  // Read whole before anything changes, so a damaged file loses none of the settings held.
  TemplateContent content;
  const int bytes = ReadContent(fd, withColumns, content);
  if (bytes < 0) {
    ShowErrorMsg("The template file " + path + " is damaged: it ends inside its items or holds a "
                 "count larger than the file.");
    return 0;
  }
  // Each login text is cut to 63 characters.
  DSN = LeftCharacters(content.dsn, kLoginChars);
  UID = LeftCharacters(content.uid, kLoginChars);
  PWD = LeftCharacters(content.pwd, kLoginChars);
  // An empty engine opened to look into a template gets options it owns.
  if (!Options) {
    ownedOptions_ = std::make_unique<TDGOptions>();
    Options = ownedOptions_.get();
  }
  // A template names its table as text only: the table the run fills stays the one chosen.
  TObjectName table = Options->table;
  // Only when no table has been chosen does the template's name become the table's name; the owner
  // stays as it was.
  if (table.Name.empty()) table.Name = content.options.tableName;
  *Options = content.options;
  Options->table = table;
  if (!FieldInfoList) {
    // An empty engine gets as many default columns as the template counts, so the size check below
    // passes for it.
    ownedFields_ = std::make_unique<std::vector<TTDFieldInfo>>(std::size_t(content.count));
    FieldInfoList = ownedFields_.get();
  }
  if (withColumns) {
    // A mismatch is shown but not refused: the shorter of both lists is copied, so with 5 columns
    // held and 7 in the file the first 5 are replaced.
    if (FieldInfoList->size() != std::size_t(content.count))
      ShowErrorMsg("The number of fields in the template file does not match with the currently selected table");
    for (std::size_t i = 0; i < FieldInfoList->size() && i < content.columns.size(); ++i)
      CopyStoredMembers(content.columns[i], (*FieldInfoList)[i]);
  }
  qCDebug(lcTestData, "Bytes read from file: %d", magicBytes + bytes);
  return magicBytes + bytes;
}
