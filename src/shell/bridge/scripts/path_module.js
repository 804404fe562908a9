// The path module's page data: the host's path separator and list delimiter.
window.__VELMORA_INTERNALS__.plugins.path = {
  sep: __TEMPLATE_path_separator__,
  delimiter: __TEMPLATE_path_delimiter__,
};
