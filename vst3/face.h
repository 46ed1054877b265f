// Objects that offer several interfaces begin with one table pointer per
// interface. A face is the address of one of those pointers; the functions of
// the n-th table step back n pointers to reach the record.
#pragma once

#include <cstddef>

namespace vst3 {

template <class Record, std::size_t FaceIndex, class Face>
inline Record* recordFromFace(Face* face) {
  return reinterpret_cast<Record*>(reinterpret_cast<char*>(face) - FaceIndex * sizeof(void*));
}

template <class Face, std::size_t FaceIndex, class Record>
inline Face* faceOf(Record* record) {
  return reinterpret_cast<Face*>(reinterpret_cast<char*>(record) + FaceIndex * sizeof(void*));
}

}  // namespace vst3
