/*
 * Builds descriptor data in the older accessor form and renders messages and enum values as text.
 * The two descriptor functions pair the compressed bytes of a type's schema file with the type's
 * index path. Those bytes sit in one process-wide cache keyed by file pointer, so types from the
 * same file share them.
 */
#include "schema/conventions.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <google/protobuf/descriptor.pb.h>

namespace schema {
namespace {

// RFC 1952 gzip of `data`.
std::string Gzip(const std::string& data) {
  z_stream zs{};
  // 15 window bits plus 16 selects the gzip wrapper.
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // The bound is asked for after the gzip setup, so it covers the wrapper, and a single Z_FINISH
  // call can then write the whole stream.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

struct GzipEntry {
  std::once_flag once;
  std::string bytes;
};

const std::string& GzippedFile(const google::protobuf::FileDescriptor* file) {
  static std::mutex mu;
  static std::map<const google::protobuf::FileDescriptor*, std::unique_ptr<GzipEntry>> entries;
  GzipEntry* entry = nullptr;
  {
    // The lock covers the lookup only; compression runs outside it under the entry's own once
    // flag, so one file's first use does not hold up another's.
    std::lock_guard<std::mutex> lock(mu);
    auto& slot = entries[file];
    if (!slot) {
      slot = std::make_unique<GzipEntry>();
    }
    entry = slot.get();
  }
  std::call_once(entry->once, [&] {
    google::protobuf::FileDescriptorProto proto;
    file->CopyTo(&proto);
    entry->bytes = Gzip(proto.SerializeAsString());
  });
  return entry->bytes;
}

// Indexes are gathered from the type outwards, then reversed: the second message nested in the
// file's first message gives {0, 1}.
std::vector<int> PathOf(const google::protobuf::Descriptor* type) {
  std::vector<int> path;
  for (const auto* t = type; t != nullptr; t = t->containing_type()) {
    path.push_back(t->index());
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

std::string String(const google::protobuf::Message* message) {
  if (message == nullptr) {
    return "<nil>";
  }
  return message->ShortDebugString();
}

std::string EnumString(const google::protobuf::EnumDescriptor* type, int number) {
  if (const auto* value = type->FindValueByNumber(number)) {
    return value->name();
  }
  return std::to_string(number);
}

LegacyDescriptor Descriptor(const google::protobuf::Descriptor* type) {
  // The result holds a reference into the cache, whose entries are never erased.
  return {GzippedFile(type->file()), PathOf(type)};
}

LegacyDescriptor EnumDescriptor(const google::protobuf::EnumDescriptor* type) {
  std::vector<int> path;
  // A top-level enum has only its own index; the first enum inside the third message gives {2, 0}.
  if (type->containing_type() != nullptr) {
    path = PathOf(type->containing_type());
  }
  path.push_back(type->index());
  return {GzippedFile(type->file()), path};
}

}  // namespace schema
