#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorella {

// The parameters of a page address's query ("?time=12:00:00.00&keys=k%0D"), each value
// percent-decoded to its bytes, "+" a space as in a form's encoding.
class PageQuery {
 public:
  explicit PageQuery(std::string_view query);

  // The last value given for the name.
  std::optional<std::string> value(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> parameters_;
};

std::string percent_decoded(std::string_view text);

}  // namespace vorella
