#pragma once

// The calls between the PDF rendering plug-in and its helper program (frames of helper_frames.h,
// standard method codec). Page indexes from 0.
//   "open"     {"path": text, "document": int}        -> {"pageCount": int}
//              (the caller names the document; a name already open is opened again)
//   "pageSize" {"document": int, "index": int}        -> [width, height] in points
//   "render"   {"document": int, "index": int, "width": int, "height": int, "format": "png"|"jpeg",
//               "quality": int}                       -> bytes (PNG on transparent, JPEG on white),
//                                                        attached to the envelope (helper_frames.h)
//   "close"    {"document": int}                      -> null
// Errors use the codes of contracts/pdf_rendering.h.
namespace pdf_helper {

inline constexpr char kOpenCall[] = "open";
inline constexpr char kPageSizeCall[] = "pageSize";
inline constexpr char kRenderCall[] = "render";
inline constexpr char kCloseCall[] = "close";

inline constexpr char kPathKey[] = "path";
inline constexpr char kDocumentKey[] = "document";
inline constexpr char kIndexKey[] = "index";
inline constexpr char kWidthKey[] = "width";
inline constexpr char kHeightKey[] = "height";
inline constexpr char kFormatKey[] = "format";
inline constexpr char kQualityKey[] = "quality";
inline constexpr char kPageCountKey[] = "pageCount";

}  // namespace pdf_helper
