// Package store keeps key/value pairs: exercises the corners of the Go lexer.
package store

import (
	"errors"
	"fmt"
	"sync"
)

const (
	MaxKeys   = 1 << 10
	hexValue  = 0xFF_FF
	octValue  = 0o755
	oldOctal  = 0644
	binValue  = 0b1010_1010
	floatVal  = 3.14159
	expValue  = 6.022e23
	hexFloat  = 0x1p-2
	imaginary = 2.5i
	leading   = .5
)

var ErrMissing = errors.New("store: key missing")

/*
Store is safe for concurrent use.
It is a block comment across lines.
*/
type Store struct {
	mu    sync.RWMutex
	items map[string][]byte
}

type Getter interface {
	Get(key string) ([]byte, error)
}

// New makes an empty store.
func New() *Store {
	return &Store{items: make(map[string][]byte)}
}

// Get answers the value of key.
func (s *Store) Get(key string) ([]byte, error) {
	s.mu.RLock()
	defer s.mu.RUnlock()
	v, ok := s.items[key]
	if !ok {
		return nil, fmt.Errorf("%w: %q", ErrMissing, key)
	}
	return v, nil
}

func (s *Store) Put(key string, value []byte) {
	s.mu.Lock()
	s.items[key] = value
	s.mu.Unlock()
}

func strings() []string {
	plain := "plain \"quoted\" \t\n"
	raw := `raw \n stays
across lines`
	r := 'x'
	escaped := '\''
	unicode := '\u00e9'
	hexRune := '\x41'
	broken := "never closed
	_ = broken
	return []string{plain, raw, string(r), string(escaped), string(unicode), string(hexRune)}
}

func control(values []int) (sum int, err error) {
	for i, v := range values {
		switch {
		case v < 0:
			continue
		case v == 0:
			break
		default:
			sum += v * i
		}
	}
	for sum > 100 {
		sum /= 2
	}
	select {
	case <-make(chan struct{}):
	default:
	}
	go func() {
		fmt.Println("async", iota)
	}()
	if sum == 0 {
		goto done
	}
done:
	return sum, nil
}

func generic[T comparable](a, b T) bool {
	return a == b
}
