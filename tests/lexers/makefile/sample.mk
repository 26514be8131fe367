# Build, test and install the demo tool
# (GNU make)

PREFIX  ?= /usr/local
CC      := gcc
CFLAGS  += -O2 -Wall -Wextra -std=c11
LDLIBS  = -lm
VERSION != git describe --tags 2>/dev/null || echo 0.0
SRC     := $(wildcard src/*.c)
OBJ     := $(patsubst src/%.c,build/%.o,$(SRC))
DEPS    = $(OBJ:.o=.d)
export LANG = C

define banner
	@echo "== $(1) =="
endef

.PHONY: all clean install test

all: build/demo

build/demo: $(OBJ) | build
	$(call banner,linking)
	$(CC) $(LDFLAGS) -o $@ $^ $(LDLIBS)

build/%.o: src/%.c | build
	$(CC) $(CFLAGS) -MMD -MP -c $< -o $@

build:
	mkdir -p $@

test: all
	@for t in tests/*.sh; do \
	  sh "$$t" || exit 1; \
	done
	@echo "all tests passed"

install: all
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 0755 build/demo $(DESTDIR)$(PREFIX)/bin/
	install -m 644 demo.1 $(DESTDIR)$(PREFIX)/man/man1/demo$(VERSION).1
	@for f in config.h.in; do test -f $$f || exit 1; done

clean:
	$(RM) -r build  # remove everything

ifeq ($(OS),Windows_NT)
  EXE := .exe
else ifneq ($(shell uname -s),Linux)
  EXE :=
else
  EXE =
endif

ifdef DEBUG
CFLAGS += -g -DDEBUG=1
endif

ifndef CI
$(info building $(VERSION) for $(PREFIX))
endif

# Escaped hash: \# is not a comment
HASH := \#
print-%:
	@echo '$* = $($*)'

dist: clean
	tar czf demo-$(VERSION).tar.gz --exclude=.git .

-include $(DEPS)

# Static pattern rule, double-colon rule, order-only prerequisites
$(OBJ): build/%.o: src/%.c
	@mkdir -p $(@D)
	$(CC) $(CFLAGS) -c $< -o $@

docs:: README.md
	pandoc -o build/README.html $<

vpath %.h include
override CFLAGS += -DNDEBUG
undefine OLD_FLAG
SHELL := /bin/bash
MAKEFLAGS += --no-builtin-rules

# Target-specific and recursive make
check: CFLAGS += -fsanitize=address
check:
	$(MAKE) -C tests run VERBOSE=$(V)
	@echo "exit status $$?; home $${HOME}"
	-rm -f core   # a failing command is ignored

lines = $(shell wc -l < $(firstword $(SRC)))
$(foreach f,$(SRC),$(eval $(call banner,$(f))))
empty :=
space := $(empty) $(empty)
