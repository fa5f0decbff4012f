#pragma once

#include <cstdint>

// PDF rasterising, done by helper processes of the plug-in (Qt Pdf inside). Channel
// "morphello/pdf_rendering", standard method codec:
//   "openDocument"  {"path": text}                     -> {"id": int, "pageCount": int}
//   "openPage"      {"documentId": int, "page": int}   -> {"id": int, "width": real, "height": real}
//                   (page numbers from 1; size in PDF points)
//   "renderPage"    {"pageId": int, "width": int, "height": int, "format": "png"|"jpeg",
//                    "quality": int (0..100, jpeg only, default 100)} -> bytes
//                   (PNG on a transparent background, JPEG on white; no bytes for a size of 0,
//                   a page of no area)
//   "closePage"     {"pageId": int}                    -> null
//   "closeDocument" {"documentId": int}                -> null (closes its pages too, and stops the
//                   helpers' work on it)
//   "startHelpers"  null                               -> null (starts the helpers, so that the next
//                   document does not wait for them)
// Failures are error replies: "bad-arguments", "open-failed", "unknown-document", "unknown-page",
// "render-failed", "too-large" (a render above kMaxRenderPixels), "timeout" (the helper took longer
// than kPdfCallTimeLimitMs), "helper-failed" (the helper crashed or could not be started). After a
// timeout or a crash the helper is started again and the open documents are reopened in it on their
// next call. Pages are rendered ahead, in helpers of their own, once two in a row have been asked at
// one scale, format and quality; the replies are those of the pages rendered one at a time.
inline constexpr char kPdfRenderingChannel[] = "morphello/pdf_rendering";

inline constexpr char kOpenDocumentMethod[] = "openDocument";
inline constexpr char kOpenPageMethod[] = "openPage";
inline constexpr char kRenderPageMethod[] = "renderPage";
inline constexpr char kClosePageMethod[] = "closePage";
inline constexpr char kCloseDocumentMethod[] = "closeDocument";
inline constexpr char kStartHelpersMethod[] = "startHelpers";

// Argument and reply keys.
inline constexpr char kPathKey[] = "path";
inline constexpr char kDocumentIdKey[] = "documentId";
inline constexpr char kPageKey[] = "page";
inline constexpr char kPageIdKey[] = "pageId";
inline constexpr char kWidthKey[] = "width";
inline constexpr char kHeightKey[] = "height";
inline constexpr char kFormatKey[] = "format";
inline constexpr char kQualityKey[] = "quality";
inline constexpr char kIdKey[] = "id";
inline constexpr char kPageCountKey[] = "pageCount";

// Error codes.
inline constexpr char kBadArgumentsError[] = "bad-arguments";
inline constexpr char kOpenFailedError[] = "open-failed";
inline constexpr char kUnknownDocumentError[] = "unknown-document";
inline constexpr char kUnknownPageError[] = "unknown-page";
inline constexpr char kRenderFailedError[] = "render-failed";
inline constexpr char kTooLargeError[] = "too-large";
inline constexpr char kTimeoutError[] = "timeout";
inline constexpr char kHelperFailedError[] = "helper-failed";

// The values of "format".
inline constexpr char kPngFormat[] = "png";
inline constexpr char kJpegFormat[] = "jpeg";

// The most pixels one render may have: an A0 poster page (2384 x 3370 points) at three times its
// size in points is 72.3 million pixels, about 290 MB as RGBA.
inline constexpr int64_t kMaxRenderPixels = 80'000'000;

// The time the helper has for one call (open, page size, render and encode, close).
inline constexpr int kPdfCallTimeLimitMs = 30'000;
