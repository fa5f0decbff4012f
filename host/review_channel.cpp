/*
 * Answers method calls on the review channel. For "requestReview", the product identifier is
 * converted from UTF-8 to UTF-16, appended to the store's review address and opened through the
 * shell. The reply says whether the shell accepted it.
 */
#include "review_channel.h"

// <windows.h> comes before the other Windows headers, which rely on it.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "contracts/review.h"

namespace {

constexpr wchar_t reviewAddress[] = L"ms-windows-store://review/?ProductId=";

// Empty when the text is not valid UTF-8.
std::wstring utf16FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    // The first pass only measures: with no output buffer it returns the UTF-16 length needed, and
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 return 0.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    // The input goes in with an explicit length, so no terminator is produced and the string is
    // sized exactly.
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                            wide.data(), length) == 0)
        return {};
    return wide;
}

}  // namespace

void handleReviewCall(const vellum::MethodCall& call, std::unique_ptr<vellum::MethodResult> result) {
    if (call.method != kRequestReviewMethod) {
        result->notImplemented();
        return;
    }
    const auto* arguments = call.arguments.get<vellum::EncodableMap>();
    if (!arguments) {
        result->success(false);
        return;
    }
    const auto entry = arguments->find(vellum::EncodableValue(kProductIdKey));
    // A missing key and a value that is not text both end as null here.
    const std::string* productId = entry == arguments->end() ? nullptr : entry->second.get<std::string>();
    if (!productId || productId->empty()) {
        result->success(false);
        return;
    }
    const std::wstring identifier = utf16FromUtf8(*productId);
    if (identifier.empty()) {
        result->success(false);
        return;
    }
    const std::wstring address = reviewAddress + identifier;
    HINSTANCE shell = ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Results of 32 and less are the shell's error codes.
    result->success(reinterpret_cast<INT_PTR>(shell) > 32);
}
