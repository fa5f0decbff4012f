/*
 * Probes numbered names from n = 0 upward, one existence check each, and returns the first absent
 * path; the loop has no upper bound.
 */
#include "frame/unique_path.h"

#include "services/file_system.h"
#include "services/numbered_name.h"

namespace morphello {

QCoro::Task<QString> uniquePath(QString folder, QString fileName) {
    const services::FileNameParts parts = services::splitFileName(fileName);
    const services::FileSystem& files = services::FileSystem::instance();
    for (int n = 0;; ++n) {
        QString candidate = folder + "/" + services::numberedFileName(parts, n);
        if (!files.exists(candidate)) co_return candidate;
    }
}

}  // namespace morphello
