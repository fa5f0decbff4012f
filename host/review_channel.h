#pragma once

#include <memory>

#include "engine/codec/method_codec.h"

// Handler of "glintory/review": "requestReview" with {"productId": text} opens the store's review
// address through the shell and replies success(true) when the shell took it, success(false) when it
// did not or the arguments are not usable; any other method is not implemented. Exactly one reply
// per call, sent before it returns. Main thread, called by the engine.
void handleReviewCall(const vellum::MethodCall& call, std::unique_ptr<vellum::MethodResult> result);
