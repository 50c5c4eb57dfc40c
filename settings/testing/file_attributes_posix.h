#pragma once
// For tests of what a replaced settings file keeps: an access ACL in the
// kernel's extended-attribute form, and an attribute read back.

#include <sys/xattr.h>

#include <cstdint>
#include <string>

/// An access ACL: owner rw, user 1234 r, group r, mask r, others nothing,
/// as the value of "system.posix_acl_access".
inline std::string SampleAcl() {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},
                           {0x02, 4, 1234},
                           {0x04, 4, 0xFFFFFFFF},
                           {0x10, 4, 0xFFFFFFFF},
                           {0x20, 0, 0xFFFFFFFF}};
  std::uint32_t version = 2;
  std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

/// The value of the extended attribute `name` of `path`, or "<none>".
inline std::string Attribute(const std::string& path, const char* name) {
  char value[512];
  ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}
