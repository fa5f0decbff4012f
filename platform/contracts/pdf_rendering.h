#pragma once

// PDF rasterising. Channel "morphello/pdf_rendering", standard method codec:
//   "openDocument"  {"path": text}                     -> {"id": int, "pageCount": int}
//   "openPage"      {"documentId": int, "page": int}   -> {"id": int, "width": real, "height": real}
//                   (page numbers from 1; size in PDF points)
//   "renderPage"    {"pageId": int, "width": int, "height": int, "format": "png"|"jpeg",
//                    "quality": int (0..100, jpeg only, default 100)} -> bytes
//                   (PNG on a transparent background, JPEG on white)
//   "closePage"     {"pageId": int}                    -> null
//   "closeDocument" {"documentId": int}                -> null (closes its pages too)
// Failures are error replies: "bad-arguments", "open-failed", "unknown-document", "unknown-page",
// "render-failed".
inline constexpr char kPdfRenderingChannel[] = "morphello/pdf_rendering";
