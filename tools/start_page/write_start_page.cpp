// write_start_page TEMPLATE OUTPUT APP_URL PRODUCT_NAME
//
// Writes the start page from its template: the title is the product name,
// and the script forwards to the origin of the parsed APP_URL.
#include <cstdio>
#include <string>

#include "start_page.h"
#include "tool_support.h"

namespace {

using namespace velmora;

Status write_page(const std::string& page_template, const std::string& output,
                  const std::string& app_url, const std::string& product_name) {
  auto text = tools::read_file(page_template);
  if (!text) return Unexpected(text.error());
  auto page = start_page::render(std::string(text->begin(), text->end()),
                                 {.product_name = product_name, .app_url = app_url});
  if (!page) return make_error(page_template + ": " + page.error().message);
  return tools::write_file(output, *page);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: write_start_page TEMPLATE OUTPUT APP_URL PRODUCT_NAME\n");
    return 2;
  }
  if (auto done = write_page(argv[1], argv[2], argv[3], argv[4]); !done) {
    std::fprintf(stderr, "write_start_page: %s\n", done.error().message.c_str());
    return 1;
  }
  return 0;
}
