# sources of this provider: target_sources(adodb PRIVATE ...)
