#pragma once
// Brackets a generated UPDATE or DELETE that must change exactly one row: in a transaction of its
// own, or, when the caller has one open, inside a savepoint of it. Unless kept, what the write
// did is undone when the object goes, and the caller's own work stays as it was.
namespace ado {

class Connection;

class SingleRowWrite {
 public:
  explicit SingleRowWrite(Connection& connection);
  ~SingleRowWrite();
  SingleRowWrite(const SingleRowWrite&) = delete;
  SingleRowWrite& operator=(const SingleRowWrite&) = delete;

  // Keeps the write when `changedRows` is 1 (the caller has judged any count of none itself);
  // otherwise undoes it and throws, naming the count and how the row was located.
  void Keep(long changedRows, const char* located);

 private:
  void Undo() noexcept;

  Connection& connection_;
  bool ownTransaction_;
  bool open_ = true;
};

}  // namespace ado
