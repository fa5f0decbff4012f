#pragma once

// The application asks the host for the store's review page. Standard method codec:
//   "requestReview" {"productId": text} -> bool: true when the shell took the review address, false
//                   for a bad argument or when it did not; other methods are not implemented.
inline constexpr char kReviewChannel[] = "glintory/review";
inline constexpr char kRequestReviewMethod[] = "requestReview";
inline constexpr char kProductIdKey[] = "productId";
