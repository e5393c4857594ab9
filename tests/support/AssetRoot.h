#pragma once
// Points the file lookup at one folder for a test (no search paths) and puts
// the previous root and search paths back when it goes.

#include <string>
#include <vector>

#include "engine/services/FileUtils.h"

namespace test_support {

class AssetRootOverride {
public:
    explicit AssetRootOverride(const std::string& root)
        : savedRoot_(files().assetRoot()), savedPaths_(files().searchPaths()) {
        files().clearSearchPaths();
        files().setAssetRoot(root);
    }
    ~AssetRootOverride() {
        files().setAssetRoot(savedRoot_);
        files().clearSearchPaths();
        for (const auto& p : savedPaths_) files().addSearchPath(p);
    }
    AssetRootOverride(const AssetRootOverride&) = delete;
    AssetRootOverride& operator=(const AssetRootOverride&) = delete;

private:
    static engine::FileUtils& files() { return engine::FileUtils::instance(); }
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

}  // namespace test_support
